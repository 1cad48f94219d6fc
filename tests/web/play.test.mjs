// The page as a player meets it: the keyboard stays with the game whatever
// on the page was pressed, the game fills the window (sharp at any scale,
// refitted when the density changes), an upload that is no ranking changes
// nothing and the one it replaces stays downloadable, two tabs of a plain
// http page keep both results, and the page's sound settings outlive a
// visit.
//   SUMIBARA_WEB_DIR=build-web/web SUMIBARA_WEB_REF=DIR node --test play.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import * as L from './lib.mjs';
import { RIGHT, judged, keysPastTheGame, mark, strays } from './engines.mjs';

const webDir = process.env.SUMIBARA_WEB_DIR;
const refDir = process.env.SUMIBARA_WEB_REF;
const lines = readFileSync(`${refDir}/lines.txt`, 'utf8').split('\n').filter(Boolean);

let env;
before(async () => { env = await L.start(webDir); });
after(async () => { await env.close(); });

async function toRound(g) {
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
}

for (const [how, query] of [['EditContext', ''], ['a focused <input>', '?editcontext=0']])
test(`a press anywhere on the page mid-round loses no line (${how})`, async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx, query });
  await toRound(g);
  let n = 0;
  for (const [where, press, midComposition = true] of strays) {
    for (const when of midComposition ? ['before the line', 'while composing'] : ['before the line']) {
      const line = lines[n++ % lines.length];
      const m = await mark(g);
      if (when === 'before the line') await press(g);
      await L.compose(g, line);
      if (when === 'while composing') {
        await press(g);
        assert.equal((await L.stats(g)).composition, line, `${where} ${when}: the composition went away`);
      }
      await L.processKey(g);  // the confirming Enter
      await L.commit(g, line);
      await L.key(g, 'Enter');
      await L.settle(g, 60);
      assert.deepEqual(await judged(g, m), [RIGHT], `${where} ${when}: the line was not judged right`);
      assert.ok(await g.page.evaluate(() => document.activeElement.id === 'screen' ||
        document.activeElement.id === 'ime'), `${where}: the game lost the keyboard`);
    }
  }
  await ctx.close();
});

test('keys that went past the input method: their Enter judges nothing, the line is typed again', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await toRound(g);
  const m = await mark(g);
  await keysPastTheGame(g);
  await L.settle(g, 60);
  await L.key(g, 'Enter');  // still nothing seen typed
  await L.settle(g, 60);
  assert.deepEqual(await judged(g, m), [], 'an Enter judged a line the game never saw typed');
  await L.compose(g, lines[0]);
  await L.processKey(g);
  await L.commit(g, lines[0]);
  await L.key(g, 'Enter');
  await L.settle(g, 60);
  assert.deepEqual(await judged(g, m), [RIGHT]);
  await ctx.close();
});

// The canvas's place and its pixels' sizes, as the page shows them.
async function shown(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect(), dpr = devicePixelRatio;
    return { w: r.width, h: r.height, devW: Math.round(r.width * dpr), devH: Math.round(r.height * dpr),
      innerW: innerWidth, innerH: innerHeight, dpr, backW: c.width, backH: c.height,
      rendering: getComputedStyle(c).imageRendering, sharp: Module.sumibaraPage.stats.sharp };
  });
}
// Every game pixel of the visible canvas is a whole block of the frame's
// pixel: the magnification is nearest-neighbour, never a blend.
async function blocksExact(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen'), f = Module.sumibaraPage.frame;
    const m = c.width / f.width;
    const a = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const b = f.getContext('2d').getImageData(0, 0, f.width, f.height).data;
    let bad = 0;
    for (let y = 0; y < c.height; y += 7) for (let x = 0; x < c.width; x += 5) {
      const i = 4 * (y * c.width + x), j = 4 * (Math.floor(y / m) * f.width + Math.floor(x / m));
      if (a[i] !== b[j] || a[i + 1] !== b[j + 1] || a[i + 2] !== b[j + 2]) ++bad;
    }
    return bad;
  });
}

// The rule of the scale: a whole number of device pixels a game pixel, or
// the next whole factor smoothed down; never uneven pixels.
function expectFit(s, name) {
  assert.ok(Math.abs(s.devW / s.devH - 474 / 375) < 0.01, `${name}: the picture is stretched`);
  if (s.sharp) {
    assert.equal(s.backW, 474 * Math.ceil(s.devH / 375 - 1e-9), `${name}: not magnified to the next whole factor`);
    assert.equal(s.rendering, 'auto', name);
  } else {
    assert.equal(s.devW % 474, 0, `${name}: ${s.devW / 474} device pixels a game pixel`);
    assert.equal(s.backW, 474, name);
    assert.equal(s.rendering, 'pixelated', name);
  }
}
const fitted = (page) => page.waitForFunction(() => Module.sumibaraPage.stats.fitFor ===
  `${innerWidth}x${innerHeight}@${devicePixelRatio}`, { timeout: 5000 });

// Where the page last told the input method its composition stands, in
// the page's pixels: the <input> that carries it, or EditContext's
// selection bounds (recorded as the page hands them over).
function recordBounds() {
  if (typeof EditContext !== 'function') return;
  const update = EditContext.prototype.updateSelectionBounds;
  EditContext.prototype.updateSelectionBounds = function (r) {
    window.sumibaraSelectionBounds = { top: r.top, bottom: r.bottom, left: r.left };
    return update.call(this, r);
  };
}

for (const [how, query] of [['EditContext', ''], ['a focused <input>', '?editcontext=0']])
test(`the game fills the window at 85 % of its limiting side or more, sharp at every scale (${how})`, async () => {
  const windows = [[1366, 657], [1440, 789], [1536, 730], [1920, 969], [2560, 1329]];
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx, query, init: recordBounds });
  await toRound(g);  // the input line on: the input method's place is checked too
  for (const deviceScaleFactor of [1, 1.25, 1.5, 2]) for (const [width, height] of windows) {
    const name = `${width}x${height} at ${deviceScaleFactor}`;
    await g.page.setViewport({ width, height, deviceScaleFactor });
    await fitted(g.page).catch(async () => {
      assert.fail(`${name}: never refitted (${await g.page.evaluate(() => Module.sumibaraPage.stats.fitFor)})`);
    });
    const s = await shown(g.page);
    const fill = Math.max(s.w / s.innerW, s.h / s.innerH);
    assert.ok(fill >= 0.85, `${name}: the game takes ${(100 * fill).toFixed(1)} % of the window`);
    assert.ok(s.w <= s.innerW && s.h <= s.innerH, `${name}: the game is larger than the window`);
    expectFit(s, name);
    assert.equal(await blocksExact(g.page), 0, `${name}: the magnified frame is not the frame's pixels`);
    // The input method's field lies on the game's input line (client rows
    // 345 to 375), where its candidate window opens.
    const ime = await g.page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      const field = document.getElementById('ime');
      const f = field ? field.getBoundingClientRect() : window.sumibaraSelectionBounds;
      const k = c.height / 375;
      return { top: (f.top - c.top) / k, bottom: (f.bottom - c.top) / k, left: (f.left - c.left) / k };
    });
    assert.ok(ime.top >= 344 && ime.bottom <= 376 && ime.left >= -1 && ime.left < 474,
      `${name}: the input method's field is at ${JSON.stringify(ime)} in client pixels`);
  }
  // A window smaller than the game: one device pixel a game pixel still,
  // never a picture too small to read.
  await g.page.setViewport({ width: 300, height: 200, deviceScaleFactor: 1 });
  await fitted(g.page);
  const small = await shown(g.page);
  assert.deepEqual([small.devW, small.devH, small.sharp], [474, 375, false]);
  await ctx.close();
});

test('the full-screen button gives the game the screen; F11 stays the browser\'s', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  const before = await shown(g.page);
  await g.page.click('#fullscreen');
  await g.page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
  await fitted(g.page);
  const full = await shown(g.page);
  assert.ok(Math.max(full.w / full.innerW, full.h / full.innerH) >= 0.85, JSON.stringify(full));
  expectFit(full, 'full screen');
  assert.ok(await g.page.evaluate(() => document.activeElement.id === 'screen'), 'the button kept the keyboard');
  await g.page.click('#fullscreen');
  await g.page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });
  await fitted(g.page);
  assert.equal((await shown(g.page)).h, before.h);
  // The game leaves F11 to the browser (its default is not taken).
  const taken = await g.page.evaluate(() => {
    const e = new KeyboardEvent('keydown', { key: 'F11', code: 'F11', bubbles: true, cancelable: true });
    document.getElementById('screen').dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(taken, false, 'the page took F11 from the browser');
  await ctx.close();
});

// Headless Chromium re-reads its media queries only with a new size: each
// new ratio comes with a window a pixel wider or narrower, and the page's
// resize handler is kept from hearing it.
test('a change of device pixel ratio refits the game through the resolution query, no resize needed', async () => {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  // The page hears no resize at all: only the resolution query can refit.
  await page.evaluateOnNewDocument(() => {
    const add = window.addEventListener.bind(window);
    window.addEventListener = (kind, ...rest) => { if (kind !== 'resize') add(kind, ...rest); };
  });
  await page.setViewport({ width: 1366, height: 657, deviceScaleFactor: 1 });
  await page.goto(env.url);
  await page.waitForFunction(() => window.Module && Module.sumibaraPage && Module.sumibaraPage.stats.frames > 0,
    { timeout: 60000 });
  const cdp = await page.createCDPSession();
  for (const [dpr, width] of [[2, 1367], [1.25, 1366], [1.5, 1367], [1, 1366]]) {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width, height: 657, deviceScaleFactor: dpr,
      mobile: false });
    await page.waitForFunction((d) => devicePixelRatio === d, { timeout: 5000 }, dpr);
    await fitted(page).catch(() => {});
    const s = await shown(page);
    expectFit(s, `at ${dpr}`);
    assert.ok(s.h / s.innerH >= 0.85, `at ${dpr}: ${s.h} of ${s.innerH} px`);
    assert.equal(await blocksExact(page), 0, `at ${dpr}`);
  }
  await ctx.close();
});

// ---- the ranking taken out and put back

async function downloadsTo(ctx) {
  const dir = mkdtempSync(`${tmpdir()}/sumibara-download-`);
  const cdp = await env.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: ctx.id });
  return dir;
}
async function downloaded(dir, name) {
  for (let i = 0; i < 50 && !readdirSync(dir).includes(name); ++i) await L.sleep(100);
  return readFileSync(`${dir}/${name}`);
}
const stored = (g, name) => g.page.evaluate(async (n) => {
  const v = await Module.sumibaraStore.get(n);
  return v === undefined ? null : Array.from(v);
}, name);
const storedNames = (g) => g.page.evaluate(() => Module.sumibaraStore.keys());
async function uploadBytes(g, bytes) {
  const file = `${mkdtempSync(`${tmpdir()}/sumibara-upload-`)}/ranking.dat`;
  writeFileSync(file, Buffer.from(bytes));
  await g.page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await (await g.page.$('#ranking-file')).uploadFile(file);
  await g.page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  return g.page.evaluate(() => document.getElementById('status').textContent);
}

test('an upload that is no ranking changes nothing; a ranking replaced by one stays downloadable', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  const mine = Array.from(readFileSync(`${refDir}/game-ranking.dat`));
  await g.page.evaluate((b) => Module.sumibaraStore.put('ranking.dat', Uint8Array.from(b)), mine);
  // What the game's reader alone would take (four fields to a record),
  // with words where its numbers go.
  const commas = Array.from(Buffer.from('abc,def,ghi,jkl,'), (c) => (c + 0x5a) & 0xff);
  const refused = [['an empty file', []], ['text', Array.from(Buffer.from('hello, world\n'))],
    ['fields that only have the right commas', commas], ['random bytes', Array.from({ length: 600 }, (_, i) => (i * 37 + 11) & 0xff)],
    ['a ranking cut short', mine.slice(0, mine.length - 3)]];
  for (const [what, bytes] of refused) {
    const said = await uploadBytes(g, bytes);
    assert.match(said, /記録はそのまま/, `${what}: ${said}`);
    assert.deepEqual(await stored(g, 'ranking.dat'), mine, `${what} changed the ranking`);
    assert.deepEqual(await storedNames(g), ['ranking.dat'], `${what} left a record`);
  }

  // Another player's ranking: the one it replaces is kept, named on the
  // page and in the list, and downloads as it was.
  const other = Array.from(Buffer.from('100,1,X,2026/12/01,'), (c) => (c + 0x5a) & 0xff);
  const said = await uploadBytes(g, other);
  assert.match(said, /読み込みました.*ranking\.dat\.old/, said);
  assert.deepEqual(await stored(g, 'ranking.dat'), other);
  assert.deepEqual(await stored(g, 'ranking.dat.old'), mine);
  // Put back again: the earlier copy is never overwritten.
  await uploadBytes(g, mine);
  assert.deepEqual(await stored(g, 'ranking.dat.old'), mine);
  assert.deepEqual(await stored(g, 'ranking.dat.old.2'), other);

  const dir = await downloadsTo(ctx);
  await g.page.click('button[data-record="ranking.dat.old.2"]');
  assert.deepEqual(Array.from(await downloaded(dir, 'ranking.dat.old.2')), other);
  await ctx.close();
});

test('every record the game set aside can be downloaded from the page', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  const records = { 'ranking.dat': [1, 2, 3], 'ranking.dat.bad': [9, 9], 'ranking.dat.bad.2': [1, 2, 3] };
  for (const [name, bytes] of Object.entries(records))
    await g.page.evaluate((n, b) => Module.sumibaraStore.put(n, Uint8Array.from(b)), name, bytes);
  await g.page.reload();
  await g.page.waitForFunction(() => document.querySelectorAll('#records button').length === 2, { timeout: 20000 });
  const dir = await downloadsTo(ctx);
  for (const name of ['ranking.dat.bad', 'ranking.dat.bad.2']) {
    await g.page.click(`button[data-record="${name}"]`);
    assert.deepEqual(Array.from(await downloaded(dir, name)), records[name], name);
  }
  await ctx.close();
});

// ranking.dat's text: CP932 with every byte raised by 0x5A.
function rankingText(bytes) {
  return new TextDecoder('shift_jis').decode(Uint8Array.from(bytes, (b) => (b - 0x5a) & 0xff));
}

test('two tabs of a plain http page (no Web Locks) saving at once keep both results, 20 of 20', async () => {
  const plain = await L.start(webDir, { hostName: 'sumibara.test' });
  try {
    const ctx = await plain.browser.createBrowserContext();
    // Two windows: both reach their name boxes at once, at full speed.
    const a = await L.openGame(plain, { context: ctx, init: [L.fastClock, 1], newWindow: true });
    const b = await L.openGame(plain, { context: ctx, init: [L.fastClock, 1], newWindow: true });
    assert.deepEqual(await a.page.evaluate(() => [location.hostname, isSecureContext, !!navigator.locks]),
      ['sumibara.test', false, false], 'the page is not on an insecure origin');
    const lost = [];
    for (let i = 0; i < 20; ++i) {
      const names = [`甲${i}`, `乙${i}`];
      await Promise.all([[a, names[0]], [b, names[1]]].map(async ([g, name]) => {
        await L.toNameBox(g, 1000);
        await L.commit(g, name);
        await L.settle(g, 60);
      }));
      // Both Enters at the same moment of the wall clock, within a
      // millisecond of each other: the two saves overlap.
      const at = Date.now() + 150;
      await Promise.all([a, b].map((g) => g.page.evaluate((t) => {
        setTimeout(() => document.dispatchEvent(new KeyboardEvent('keydown',
          { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true })), t - Date.now());
      }, at)));
      await L.sleep(200);
      await Promise.all([L.settle(a), L.settle(b)]);
      const text = rankingText(await L.storedRanking(a));
      if (!names.every((n) => text.includes(`,${n},`))) lost.push(`${i}: ${text.slice(0, 60)}`);
      await Promise.all([a, b].map(async (g) => { await L.key(g, 'Enter'); await L.settle(g); }));
    }
    assert.deepEqual(lost, [], `results lost in ${lost.length} of 20`);
    await ctx.close();
  } finally {
    await plain.close();
  }
});

test('mute and volume: a button and F8, heard in the output, kept over a reload', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  await L.key(g, 'ArrowDown');  // a key: the page may start its sound
  await L.key(g, 'ArrowUp');
  // The title music's loudest sample over a few reads of the output.
  const peak = async () => {
    await L.sleep(120);  // what the output held before has passed the analyser
    let p = 0;
    for (let i = 0; i < 8; ++i) { p = Math.max(p, await g.page.evaluate(() => Module.sumibaraAudio.level())); await L.sleep(25); }
    return p;
  };
  await g.page.waitForFunction(() => Module.sumibaraAudio.level() > 0.01, { timeout: 10000 });
  const full = await peak();
  const button = () => g.page.$eval('#mute', (b) => [b.textContent, b.getAttribute('aria-pressed')]);
  await L.key(g, 'F8');
  assert.equal(await peak(), 0, 'F8 did not mute');
  assert.deepEqual(await button(), ['音を出す (F8)', 'true']);
  await g.page.click('#mute');
  assert.ok(await peak() > full / 4, 'the button did not bring the sound back');
  // The slider from four fifths to one: the sound a sixteenth as strong
  // (the music's own loudness moves, hence the room).
  const r = await g.page.$eval('#volume', (v) => v.getBoundingClientRect().toJSON());
  await g.page.mouse.click(r.left + r.width * 0.2, r.top + r.height / 2);
  const low = await peak();
  assert.ok(low > 0 && low < full / 4, `volume at a fifth: peak ${low}, at four fifths ${full}`);
  await g.page.click('#mute');

  await g.page.reload();
  await g.page.waitForFunction(() => Module.sumibaraPage && Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  assert.deepEqual(await button(), ['音を出す (F8)', 'true'], 'mute forgotten over a reload');
  assert.equal(await g.page.$eval('#volume', (v) => v.getAttribute('aria-valuenow')), '20');
  await L.settle(g);
  await L.key(g, 'ArrowDown');
  await L.key(g, 'ArrowUp');
  await g.page.waitForFunction(() => Module.sumibaraAudio.state().stream && Module.sumibaraAudio.state().stream.sounding,
    { timeout: 10000 });
  assert.equal(await peak(), 0, 'sound after the reload while muted');
  await ctx.close();
});

test('the page: its icon, title and description, the guide, the dictionary files to download', async () => {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.goto(env.url);
  const head = await page.evaluate(async () => {
    const icon = document.querySelector('link[rel="icon"]');
    const res = await fetch(icon.href);
    const png = new Uint8Array(await res.arrayBuffer());
    return { title: document.title, description: document.querySelector('meta[name="description"]').content,
      iconType: res.headers.get('content-type'), iconPng: png[1] === 0x50 && png[2] === 0x4e && png[3] === 0x47,
      guide: document.getElementById('guide').textContent,
      buttons: Array.from(document.querySelectorAll('#bar button'), (b) => b.textContent) };
  });
  assert.match(head.title, /Sumibara/);
  assert.ok(head.description.length > 20, head.description);
  assert.deepEqual([head.iconType, head.iconPng], ['image/png', true]);
  for (const what of [/日本語入力/, /「ー」/, /一行まるごと/, /Enter\s*は二回/, /sumibara-mozc\.txt/, /sumibara-msime\.txt/])
    assert.match(head.guide, what);
  assert.ok(head.buttons.includes('記録を書き出す') && head.buttons.includes('記録を読み込む'), head.buttons.join());
  // The dictionaries as the desktop build makes them: Mozc's tab-separated
  // UTF-8, Microsoft IME's UTF-16 with its byte-order mark.
  const dir = await downloadsTo(ctx);
  for (const [name, check] of [['sumibara-mozc.txt', (b) => /^[^\t\n]+\t[^\t\n]+\t名詞$/m.test(b.toString('utf8'))],
    ['sumibara-msime.txt', (b) => b[0] === 0xff && b[1] === 0xfe && b.length > 1000]]) {
    await page.click(`a[href="${name}"]`);
    const bytes = await downloaded(dir, name);
    assert.ok(check(bytes), `${name}: not the dictionary file`);
  }
  await ctx.close();
});
