// The browser build in headless Chromium: a whole game of the Heart Sutra
// typed through the input method (DevTools' Input.imeSetComposition and
// Input.insertText), its frames equal to the headless backend's, the
// ranking kept in IndexedDB across a reload, the input method's keys kept
// from the game, storage that refuses to write, and the sound.
//   SUMIBARA_WEB_DIR=build-web/web SUMIBARA_WEB_REF=DIR node --test game.test.mjs
// DIR holds what web_reference wrote for the name 住職.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as L from './lib.mjs';

const webDir = process.env.SUMIBARA_WEB_DIR;
const refDir = process.env.SUMIBARA_WEB_REF;
const lines = readFileSync(`${refDir}/lines.txt`, 'utf8').split('\n').filter(Boolean);
// The round's clock and the input line's caret move with real time.
const CLOCK = [50, 10, 100, 40], LINE = [0, 345, 474, 375];

let env;
before(async () => { env = await L.start(webDir); });
after(async () => { await env.close(); });

async function typeLine(g, text) {
  await L.compose(g, text);
  await L.processKey(g);  // the input method's confirming Enter
  await L.commit(g, text);
  await L.key(g, 'Enter');
}

test('a whole game from the title to the ranking, frame for frame, kept over a reload', async () => {
  const g = await L.openGame(env);
  assert.equal((await L.stats(g)).editContext, true, 'Chromium has EditContext: the canvas takes the text');
  await L.settle(g);
  await L.expectFrame(g, 'title');
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  let first = true;
  for (const line of lines) {
    await typeLine(g, line);
    if (first) { await L.settle(g); await L.expectFrame(g, 'round', [CLOCK, LINE]); }
    first = false;
  }
  await L.settle(g);
  await L.expectFrame(g, 'aftermath');
  await L.key(g, 'Enter', 25);
  await L.settle(g);
  await L.restIn(g);  // the name's kanji
  await L.commit(g, '住職');
  await L.key(g, 'Enter');
  await L.settle(g);
  await L.expectFrame(g, 'ranking');
  assert.deepEqual(await L.storedRanking(g), readFileSync(`${refDir}/game-ranking.dat`),
    'IndexedDB holds the bytes of ranking.dat the desktop writes');

  await g.page.reload();
  await g.page.waitForFunction(() => Module.sumibaraPage && Module.sumibaraPage.stats.frames > 0);
  await L.settle(g);
  await L.restIn(g);
  await L.key(g, 'ArrowDown');
  await L.key(g, 'Enter');
  await L.settle(g);
  await L.expectFrame(g, 'ranking');
  // Nothing changes on the ranking: the loop sleeps, no frame is drawn.
  const idle = (await L.stats(g)).frames;
  await L.sleep(1500);
  assert.equal((await L.stats(g)).frames, idle, 'frames drawn while nothing changed');
  assert.ok(!g.log.some((t) => t.startsWith('pageerror')), g.log.join('\n'));
  await g.page.close();
});

for (const [how, query] of [['EditContext', ''], ['a focused <input>', '?editcontext=0']])
test(`Enter while composing belongs to the input method (${how}): only the next Enter submits`, async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx, query });
  assert.equal((await L.stats(g)).editContext, query === '');
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  const before = await L.canvas(g);
  await L.compose(g, lines[0]);
  await L.settle(g);
  assert.equal((await L.stats(g)).composition, lines[0]);
  await L.expectFrame(g, 'composing', [CLOCK]);  // drawn in the game's own line
  await L.processKey(g);                 // Mozc's confirming Enter: 229 "Process"
  await g.page.keyboard.press('Enter');  // a plain Enter while still composing
  await L.settle(g);
  assert.equal(L.changed(before, await L.canvas(g), [CLOCK, LINE]), 0, 'the line was judged while composing');
  assert.equal((await L.stats(g)).composition, lines[0], 'the composition went away');
  await L.commit(g, lines[0]);
  await L.settle(g);
  assert.equal(L.changed(before, await L.canvas(g), [CLOCK, LINE]), 0, 'the commit alone judged the line');
  await L.key(g, 'Enter');
  await L.settle(g);
  await L.expectFrame(g, 'round', [CLOCK, LINE]);
  await ctx.close();
});

test('a composition left open when the clock runs out never reaches the name box', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx, init: [L.fastClock, 1] });
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  await L.compose(g, 'まかはんにゃ');
  await L.settle(g);
  assert.equal((await L.stats(g)).composition, 'まかはんにゃ');
  await g.page.evaluate(() => window.sumibaraClock(200));  // five minutes in 1.5 s
  await g.page.waitForFunction(() => Module.sumibaraPage.stats.boxes === 0, { timeout: 20000 });
  await g.page.evaluate(() => window.sumibaraClock(1));
  const s = await L.stats(g);
  assert.equal(s.composition, '', 'the composition outlived its box');
  // An input method that commits what it had once its box is gone (ibus
  // does) types nothing anywhere.
  await L.commit(g, 'まかはんにゃ');
  for (let i = 0; i < 100 && !(await L.stats(g)).focusBox; ++i) { await L.key(g, 'Enter'); await L.settle(g, 40); }
  await L.settle(g);
  await L.expectFrame(g, 'namebox');
  await ctx.close();
});

// The name box after a round that ran out of time (a clock made faster).
const toNameBox = L.toNameBox;

test('storage that refuses to write: the Retry/Cancel box, and Retry saves once it takes', async () => {
  const ctx = await env.browser.createBrowserContext();
  const refuse = () => {
    const put = IDBObjectStore.prototype.put;
    window.sumibaraRefuse = true;
    IDBObjectStore.prototype.put = function (...a) {
      if (window.sumibaraRefuse) throw new DOMException('no room', 'QuotaExceededError');
      return put.apply(this, a);
    };
  };
  const g = await L.openGame(env, { context: ctx, init: [L.fastClock, 1] });
  await g.page.evaluate(refuse);
  await toNameBox(g);
  await L.commit(g, '小僧');
  await L.key(g, 'Enter');
  const text = 'message box: ファイルの読み込みに失敗しました。再履行しますか？';
  for (let i = 0; i < 50 && !g.log.includes(text); ++i) await L.sleep(50);
  assert.ok(g.log.includes(text), `no Retry/Cancel box: ${g.log.join(' | ')}`);
  await L.settle(g);
  await L.expectFrame(g, 'savebox');  // the desktop's box, over the ranking
  assert.equal(await L.storedRanking(g), null);
  await g.page.evaluate(() => { window.sumibaraRefuse = false; });
  await L.key(g, 'Enter');  // Retry, the focused button
  await L.settle(g);
  const saved = await L.storedRanking(g);
  assert.ok(saved && saved.length > 0, 'Retry did not save');
  assert.equal(g.log.filter((t) => t === text).length, 1, 'the box came back after a save that worked');
  await ctx.close();
});

test('sound: the title music loops whole from its Opus file, the right chime after a right line', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  await L.key(g, 'ArrowDown');  // a key: the page may start its sound
  await L.key(g, 'ArrowUp');
  await g.page.waitForFunction(() => {
    const s = Module.sumibaraAudio.state();
    return s.context === 'running' && s.stream && s.stream.sounding;
  }, { timeout: 10000 });
  const s = (await g.page.evaluate(() => Module.sumibaraAudio.state())).stream;
  assert.equal(s.loop, true);
  // The decoded track is exactly as long as the WAV it was made from: no
  // silence at the seam of the loop.
  const wav = readFileSync(`${process.env.SUMIBARA_SOUNDS_DIR}/${s.name.replace('.opus', '.wav')}`);
  const frames = wav.readUInt32LE(wav.indexOf('data') + 4) / (wav.readUInt16LE(32));
  const seconds = frames / wav.readUInt32LE(24);
  assert.ok(Math.abs(s.duration - seconds) < 0.001, `decoded ${s.duration} s, the WAV is ${seconds} s`);
  let peak = 0;
  for (let i = 0; i < 40 && peak === 0; ++i) { peak = await g.page.evaluate(() => Module.sumibaraAudio.level()); await L.sleep(25); }
  assert.ok(peak > 0.01, `the music is silent (peak ${peak})`);

  await L.key(g, 'Enter', 4);
  await L.settle(g);
  const mark = await g.page.evaluate(() => Module.sumibaraAudio.log.length);
  await typeLine(g, lines[0]);
  await typeLine(g, 'あ');
  await L.settle(g);
  const played = await g.page.evaluate((m) => Module.sumibaraAudio.log.slice(m).map((e) => `${e.op} ${e.name}`), mark);
  assert.deepEqual(played, ['Play 0 CHIMES2.opus', 'Play 1 CHORD2.opus'], 'the chime for the right line, the chord for the wrong one');
  await ctx.close();
});

// ranking.dat's text: CP932 with every byte raised by 0x5A.
function rankingText(bytes) {
  return new TextDecoder('shift_jis').decode(Uint8Array.from(bytes, (b) => (b - 0x5a) & 0xff));
}

test('two tabs: a result saved in one is kept by the other, and so are two saved from the same table', async () => {
  const ctx = await env.browser.createBrowserContext();
  const a = await L.openGame(env, { context: ctx, init: [L.fastClock, 1] });
  const b = await L.openGame(env, { context: ctx, init: [L.fastClock, 1] });
  await toNameBox(a);
  await L.commit(a, '住職');
  await L.settle(a, 60);
  await L.key(a, 'Enter');
  await L.settle(a);
  // The other tab comes to its ranking after that save: it reads it first.
  await toNameBox(b);
  await L.commit(b, '小僧');
  await L.settle(b, 60);
  await L.key(b, 'Enter');
  await L.settle(b);
  const today = await b.page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}/${String(d.getMonth() + 1).padStart(2, '0')}/${String(d.getDate()).padStart(2, '0')}`;
  });
  const row = (name) => `0,0,${name},${today},`;
  // (A later result of the same score goes above.)
  assert.equal(rankingText(await L.storedRanking(b)), row('小僧') + row('住職'));

  // Both at their name boxes with the same table loaded: each save reads
  // the stored table again under the file's Web Lock and enters its result
  // there, one after the other and at once alike.
  const bothAtNameBoxes = async (first, second) => {
    for (const g of [a, b]) { await g.page.bringToFront(); await L.key(g, 'Enter'); await L.settle(g); }
    await toNameBox(a);
    await L.commit(a, first);
    await L.settle(a, 60);
    await toNameBox(b);
    await L.commit(b, second);
    await L.settle(b, 60);
  };
  await bothAtNameBoxes('一', '二');
  await L.key(a, 'Enter');
  await L.settle(a);
  await b.page.bringToFront();
  await L.key(b, 'Enter');
  await L.settle(b);
  const kept = row('二') + row('一') + row('小僧') + row('住職');
  assert.equal(rankingText(await L.storedRanking(a)), kept);

  await bothAtNameBoxes('三', '四');
  await Promise.all([L.key(a, 'Enter'), L.key(b, 'Enter')]);
  await L.settle(a); await L.settle(b);
  const text = rankingText(await L.storedRanking(a));
  assert.ok(text === row('三') + row('四') + kept || text === row('四') + row('三') + kept,
    `a result was lost: ${text}`);
  await ctx.close();
});

test('ranking.dat put into the page and taken out again, byte for byte', async () => {
  const { mkdtempSync, readdirSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  const file = `${refDir}/game-ranking.dat`;
  await (await g.page.$('#ranking-file')).uploadFile(file);
  await g.page.waitForFunction(() => /読み込みました/.test(document.getElementById('status').textContent),
    { timeout: 10000 });
  // The game reads it when the ranking is opened: the desktop's screen.
  await L.restIn(g);
  await L.key(g, 'ArrowDown');
  await L.key(g, 'Enter');
  await L.settle(g);
  await L.expectFrame(g, 'ranking');

  const dir = mkdtempSync(`${tmpdir()}/sumibara-download-`);
  const browserCdp = await env.browser.target().createCDPSession();
  await browserCdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir,
    browserContextId: ctx.id });
  await g.page.click('#save-ranking');
  for (let i = 0; i < 50 && !readdirSync(dir).includes('ranking.dat'); ++i) await L.sleep(100);
  assert.deepEqual(readFileSync(`${dir}/ranking.dat`), readFileSync(file));
  await ctx.close();
});

test('an unreadable ranking is kept under the next free name, never over an earlier copy', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  const put = (name, bytes) => g.page.evaluate((n, b) => Module.sumibaraStore.put(n, Uint8Array.from(b)), name, bytes);
  const stored = (name) => g.page.evaluate(async (n) => {
    const v = await Module.sumibaraStore.get(n);
    return v === undefined ? null : Array.from(v);
  }, name);
  const broken = [1, 2, 3];  // one field where a record has four
  await put('ranking.dat', broken);
  await put('ranking.dat.bad', [9, 9]);  // an earlier copy, of other bytes
  const openRanking = async () => {
    const mark = g.log.length;
    await L.key(g, 'ArrowDown');
    await L.key(g, 'Enter');
    for (let i = 0; i < 50 && !g.log.slice(mark).some((t) => t.startsWith('message box')); ++i) await L.sleep(50);
    await L.settle(g);
    // The box's text, its lines as the console got them.
    const box = g.log.slice(mark).join('\n');
    await L.key(g, 'Enter');  // OK
    await L.settle(g);
    await L.key(g, 'Enter');  // back to the title
    await L.settle(g);
    return box;
  };
  // Opened twice: the same bytes go to the same copy, not to a third.
  for (let i = 0; i < 2; ++i) {
    const box = await openRanking();
    assert.match(box, /データを正常に読み込めませんでした。/);
    assert.match(box, /^ranking\.dat\.bad\.2$/m, `the box does not say where the bytes are: ${box}`);
    assert.deepEqual(await stored('ranking.dat.bad'), [9, 9]);
    assert.deepEqual(await stored('ranking.dat.bad.2'), broken);
    assert.equal(await stored('ranking.dat.bad.3'), null);
    assert.deepEqual(await stored('ranking.dat'), broken, 'a load changed the file');
  }
  await ctx.close();
});

test('keys held down repeat as on the desktop', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  await L.key(g, 'Enter');
  await L.settle(g);
  for (let i = 0; i < 3; ++i) await g.page.keyboard.down('ArrowDown');  // then two auto-repeats
  await g.page.keyboard.up('ArrowDown');
  await L.settle(g);
  await L.expectFrame(g, 'modemenu-repeat');
  await ctx.close();
});

test('a composition goes with the focus: another tab in front drops it, nothing of it is typed', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  const before = await L.canvas(g);
  await L.compose(g, 'まかはんにゃ');
  await L.settle(g);
  const other = await ctx.newPage();
  await other.bringToFront();
  await g.page.waitForFunction(() => Module.sumibaraPage.stats.composition === '', { timeout: 5000 })
    .catch(() => {});
  assert.equal((await L.stats(g)).composition, '', 'the composition outlived the focus');
  await g.page.bringToFront();
  await L.settle(g);
  // What an input method still commits for it afterwards goes nowhere.
  await L.commit(g, 'まかはんにゃ');
  await L.settle(g);
  const CARET = [0, 345, 10, 375];  // the empty line's caret blinks
  assert.equal(L.changed(before, await L.canvas(g), [CLOCK, CARET]), 0, 'the dropped composition was typed');
  await ctx.close();
});
