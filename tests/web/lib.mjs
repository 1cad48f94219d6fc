// Shared by the browser tests: the page served from 127.0.0.1 in headless
// Chromium (puppeteer-core over Debian's chromium) or Firefox ESR (the same
// over WebDriver BiDi), the input method through the DevTools protocol
// (Chromium only), the canvas read back, and frames compared with the
// headless backend's.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { serve } from '../../scripts/web/serve.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.SUMIBARA_PUPPETEER || 'puppeteer-core');

export const W = 474, H = 375;
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// headless false: a window on $DISPLAY, which the input method serves.
// browser 'firefox': Debian's firefox-esr; env: the browser's environment
// (a sound server, for one). hostName (Chromium): the page under that name,
// served from 127.0.0.2, which no browser counts as a secure context (no Web
// Locks there).
export async function start(webDir, { headless = true, browser: engine = 'chromium', env, hostName = '' } = {}) {
  const server = await serve(webDir, 0, hostName ? '127.0.0.2' : '127.0.0.1');
  const url = `http://${hostName || '127.0.0.1'}:${server.address().port}/`;
  if (engine === 'firefox') {
    const ff = await puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless,
      defaultViewport: headless ? undefined : null, env: env || process.env,
      args: headless ? [] : ['--width=1100', '--height=950'],
      // With the test mode's focus, X keys reach the page unconverted: the
      // input method never sees them.
      extraPrefsFirefox: headless ? {} : { 'focusmanager.testmode': false },
    });
    return { server, url, browser: ff, headless, firefox: true,
      async close() { await ff.close(); server.close(); } };
  }
  const args = ['--mute-audio'];
  if (hostName) args.push(`--host-resolver-rules=MAP ${hostName} 127.0.0.2`);
  // Chromium's sandbox needs user namespaces that root may not have here.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  if (!headless) args.push('--window-position=0,0', '--window-size=1100,950', '--no-first-run');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless, args,
    defaultViewport: headless ? undefined : null,
  });
  return { server, url, browser, headless,
    async close() { await browser.close(); server.close(); } };
}

// A page in a window of its own: shown, with its timers at full speed, as
// a tab behind another is not.
async function pageInWindow(env, context) {
  const cdp = await env.browser.target().createCDPSession();
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank', newWindow: true,
    ...(context ? { browserContextId: context.id } : {}) });
  await cdp.detach();
  const target = await env.browser.waitForTarget((t) => t._targetId === targetId);
  return target.page();
}

// A page of the game; init runs before the page's own scripts (a clock made
// faster, storage made to fail).
export async function openGame(env, { init, query = '', context, newWindow = false } = {}) {
  const page = newWindow ? await pageInWindow(env, context) : await (context || env.browser).newPage();
  if (env.headless !== false) await page.setViewport({ width: 1000, height: 850 });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  if (init) await page.evaluateOnNewDocument(...[].concat(init));
  await page.goto(env.url + query);
  await page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  // Firefox speaks WebDriver BiDi only: no DevTools input method there.
  const cdp = env.firefox ? null : await page.createCDPSession();
  return { page, cdp, log };
}

export async function stats(g) {
  return g.page.evaluate(() => { const s = { ...Module.sumibaraPage.stats }; delete s.firstFrameAfter; return s; });
}

// Waits until the loop has handled every queued event and drawn (it waits
// for the next event, with no file operation of its own under way, and no
// frame came for a moment).
export async function settle(g, quietMs = 120) {
  await g.page.waitForFunction((q) => {
    const s = Module.sumibaraPage.stats;
    return s.waiting && performance.now() - s.lastFrameAt > q;
  }, { polling: 30, timeout: 20000 }, quietMs);
}

export async function key(g, name, times = 1) {
  for (let i = 0; i < times; ++i) await g.page.keyboard.press(name);
}

// The input method: a composition with the caret at its end, then its
// result committed.
export async function compose(g, text) {
  await g.cdp.send('Input.imeSetComposition', { text, selectionStart: text.length,
    selectionEnd: text.length });
}
export async function commit(g, text) { await g.cdp.send('Input.insertText', { text }); }
// The key an input method reports while it converts or confirms: 229.
export async function processKey(g, code = 'Enter') {
  for (const type of ['rawKeyDown', 'keyUp'])
    await g.cdp.send('Input.dispatchKeyEvent', { type, windowsVirtualKeyCode: 229,
      nativeVirtualKeyCode: 229, key: 'Process', code });
}

export async function canvas(g) {
  const b64 = await g.page.evaluate(() => {
    // The game's frame at one pixel a game pixel, whatever the page's scale.
    const c = Module.sumibaraPage.frame;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, 'base64');  // RGBA
}

// Fails unless the canvas shows the headless frame NAME (from
// $SUMIBARA_WEB_REF) outside the rectangles to skip; the loop may still be
// drawing, so it looks again for a moment first.
// Waits until the loader has the rest of the files behind the title. The
// kanji of a player's name may lie beyond the font's first part: a ranking
// drawn before the rest came shows such a name blank.
export async function restIn(g, timeout = 60000) {
  await g.page.waitForFunction(() => window.sumibaraLoader && window.sumibaraLoader.stats.restDoneAt > 0,
    { timeout });
}

export async function expectFrame(g, name, skip = []) {
  const ref = readPpm(`${process.env.SUMIBARA_WEB_REF}/${name}.ppm`);
  let d;
  for (let i = 0; i < 20; ++i) {
    d = diff(await canvas(g), ref, skip);
    if (d.count === 0) return;
    await sleep(100);
  }
  throw new Error(`${name}: ${d.count} pixels differ from the headless frame: ${d.first.join('; ')}`);
}

// Canvas pixels that differ between two reads (RGBA), outside the rectangles.
export function changed(a, b, skip = []) {
  let n = 0;
  for (let y = 0; y < H; ++y) for (let x = 0; x < W; ++x) {
    if (skip.some(([l, t, r, bt]) => x >= l && x < r && y >= t && y < bt)) continue;
    const i = 4 * (y * W + x);
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  }
  return n;
}

export function readPpm(path) {
  const b = readFileSync(path);
  const head = b.subarray(0, 32).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!head) throw new Error(`${path}: not a binary PPM`);
  return { w: +head[1], h: +head[2], rgb: b.subarray(head[0].length) };
}

// Pixels that differ between the canvas (RGBA) and the reference (RGB),
// outside the rectangles to skip; with the first few for the message.
export function diff(rgba, ref, skip = []) {
  let count = 0;
  const first = [];
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      if (skip.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b)) continue;
      const i = y * W + x;
      const a = [rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]];
      const e = [ref.rgb[3 * i], ref.rgb[3 * i + 1], ref.rgb[3 * i + 2]];
      if (a[0] !== e[0] || a[1] !== e[1] || a[2] !== e[2]) {
        if (first.length < 5) first.push(`(${x},${y}) ${a} != ${e}`);
        ++count;
      }
    }
  }
  return { count, first };
}

// Makes performance.now() and the page's timers run `factor` times faster,
// so that a round's minutes pass in seconds; window.sumibaraClock(f) changes
// the factor later. Runs in the page, before it loads.
export function fastClock(factor) {
  const now = performance.now.bind(performance);
  let base = now(), virt = base, f = factor;
  performance.now = () => virt + (now() - base) * f;
  window.sumibaraClock = (nf) => { virt = performance.now(); base = now(); f = nf; };
  const st = window.setTimeout.bind(window);
  window.setTimeout = (fn, ms, ...a) => st(fn, (ms || 0) / f, ...a);
}

export async function storedRanking(g) {
  const b64 = await g.page.evaluate(async () => {
    const v = await Module.sumibaraStore.get('ranking.dat');
    return v === undefined ? null : btoa(String.fromCharCode.apply(null, v));
  });
  return b64 === null ? null : Buffer.from(b64, 'base64');
}

// From the title to the name box: a round whose clock runs out at once (the
// page opened with fastClock), then Enter through the aftermath.
export async function toNameBox(g, factor = 200) {
  await g.page.bringToFront();  // a tab behind another has its timers slowed
  await settle(g);
  await key(g, 'Enter', 4);
  await settle(g);
  await g.page.evaluate((f) => window.sumibaraClock(f), factor);
  await g.page.waitForFunction(() => Module.sumibaraPage.stats.boxes === 0, { timeout: 20000 });
  await g.page.evaluate(() => window.sumibaraClock(1));
  for (let i = 0; i < 100 && !(await stats(g)).focusBox; ++i) { await key(g, 'Enter'); await settle(g, 40); }
  assert.ok((await stats(g)).focusBox, 'no name box');
  await g.page.waitForFunction(() => document.hasFocus(), { timeout: 5000 });
}
