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

const webDir = process.env.SUMIBARA_WEB_DIR;
const refDir = process.env.SUMIBARA_WEB_REF;
const lines = readFileSync(`${refDir}/lines.txt`, 'utf8').split('\n').filter(Boolean);
const RIGHT = 'CHIMES2.opus', WRONG = 'CHORD2.opus';

let env;
before(async () => { env = await L.start(webDir); });
after(async () => { await env.close(); });

async function toRound(g) {
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
}
// The chimes and chords played since the mark: one a judged line.
async function judged(g, mark) {
  return g.page.evaluate((m, names) => Module.sumibaraAudio.log.slice(m)
    .filter((e) => e.op.startsWith('Play') && names.includes(e.name)).map((e) => e.name), mark, [RIGHT, WRONG]);
}
const mark = (g) => g.page.evaluate(() => Module.sumibaraAudio.log.length);

// Presses that a player makes on the page mid-round, away from the game.
const strays = [
  ['the margin beside the game', async (g) => {
    const r = await g.page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
    await g.page.mouse.click(Math.max(2, r.left / 2), r.top + 20);
  }],
  ['the guide under the game', (g) => g.page.click('#guide p')],
  ['記録を書き出す', (g) => g.page.click('#save-ranking')],
  ['記録を読み込む (its file box cancelled)', async (g) => {
    const [chooser] = await Promise.all([g.page.waitForFileChooser(), g.page.click('#load-ranking')]);
    await chooser.cancel();
  }],
  ['the mute button', (g) => g.page.click('#mute')],
  ['the volume slider', async (g) => {
    const r = await g.page.evaluate(() => document.getElementById('volume').getBoundingClientRect().toJSON());
    await g.page.mouse.click(r.left + r.width * 0.3, r.top + r.height / 2);
  }],
  ['the full-screen button', (g) => g.page.click('#fullscreen')],
  // Not mid-composition: a blur ends a composition in every browser.
  ['a script moving the focus away', (g) => g.page.evaluate(() => document.activeElement.blur()), false],
];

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
  // The focus gone and keys arriving before it is back: what they typed
  // never reached the line.
  await g.page.evaluate(() => {
    document.activeElement.blur();
    for (const [key, code] of [['m', 'KeyM'], ['a', 'KeyA'], ['Enter', 'Enter'], ['Enter', 'Enter']])
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true }));
  });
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

test('the game fills the window at 85 % of its limiting side or more, sharp at every scale', async () => {
  const windows = [[1366, 657], [1440, 789], [1536, 730], [1920, 969], [2560, 1329]];
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx, query: '?editcontext=0' });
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
      const f = document.getElementById('ime').getBoundingClientRect();
      const k = c.height / 375;
      return { top: (f.top - c.top) / k, bottom: (f.bottom - c.top) / k, left: (f.left - c.left) / k };
    });
    assert.ok(ime.top >= 344 && ime.bottom <= 376 && ime.left >= -1 && ime.left < 474,
      `${name}: the input method's field is at ${JSON.stringify(ime)} in client pixels`);
  }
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
