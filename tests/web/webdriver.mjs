// WebKit for the browser tests: Debian's WebKitWebDriver driving MiniBrowser
// on a private Xvfb, over plain W3C WebDriver HTTP. The session is wrapped
// as the little of a puppeteer page that lib.mjs and engines.mjs use
// (evaluate, waitForFunction, keyboard, mouse and element clicks, reload),
// so the same flows run here.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { serve } from '../../scripts/web/serve.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DRIVER = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';

export function available() { return existsSync(MINIBROWSER) && existsSync(DRIVER); }

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

// A private X server: Xvfb picks a free display and writes its number.
async function startXvfb(dir) {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let out = '';
  x.stdio[3].on('data', (d) => { out += d; });
  for (let i = 0; i < 100 && !/\n/.test(out); ++i) await sleep(50);
  if (!/^\d+\n/.test(out)) { x.kill(); throw new Error(`Xvfb did not start (${dir})`); }
  return { proc: x, display: `:${out.trim()}` };
}

const KEYS = { Enter: '\uE007', ArrowUp: '\uE013', ArrowDown: '\uE015', ArrowLeft: '\uE012',
  ArrowRight: '\uE014', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004' };

// own false: MiniBrowser on the caller's $DISPLAY, in its session (an input
// method's), instead of a private X server and home.
export async function start(webDir, { own = true } = {}) {
  const work = mkdtempSync(`${tmpdir()}/sumibara-webkit-`);
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const x = own ? await startXvfb(work) : { proc: { kill() {} }, display: process.env.DISPLAY };
  let driver = null, port = 0, base = '';
  const procEnv = own ? { ...process.env, DISPLAY: x.display, HOME: work, XDG_RUNTIME_DIR: work,
    XDG_CACHE_HOME: `${work}/cache`, XDG_DATA_HOME: `${work}/data`, XDG_CONFIG_HOME: `${work}/config`,
    // No session bus here: accessibility would wait for one.
    NO_AT_BRIDGE: '1', GTK_A11Y: 'none', DBUS_SESSION_BUS_ADDRESS: 'disabled:' }
    : { ...process.env, NO_AT_BRIDGE: '1' };
  // The port chosen free may be taken before the driver binds it: try again.
  for (let attempt = 0; attempt < 5 && !base; ++attempt) {
    port = await freePort();
    driver = spawn(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], { env: procEnv, stdio: 'ignore' });
    for (let i = 0; i < 100; ++i) {
      if (driver.exitCode !== null) break;
      try {
        const r = await fetch(`http://127.0.0.1:${port}/status`);
        if (r.ok) { base = `http://127.0.0.1:${port}`; break; }
      } catch { /* not listening yet */ }
      await sleep(50);
    }
    if (!base) driver.kill();
  }
  if (!base) { x.proc.kill(); server.close(); throw new Error('WebKitWebDriver did not start'); }

  async function call(method, path, body) {
    const r = await fetch(base + path, { method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (!r.ok) throw new Error(`${method} ${path}: ${j.value && j.value.error}: ${j.value && j.value.message}`);
    return j.value;
  }
  const session = await call('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } } });
  const sid = `/session/${session.sessionId}`;

  // Runs fn (a function's source) with args in the page, awaiting what it
  // returns; a throw in the page is thrown here.
  async function evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()}).apply(null, Array.from(arguments).slice(0, -1)))
        .then((v) => done({ v: v === undefined ? null : v }), (e) => done({ e: String(e && e.stack || e) }));`;
    const r = await call('POST', `${sid}/execute/async`, { script, args });
    if (r && r.e !== undefined) throw new Error(r.e);
    return r ? r.v : null;
  }
  async function waitForFunction(fn, opts = {}, ...args) {
    const until = Date.now() + (opts.timeout || 30000);
    for (;;) {
      const v = await evaluate(fn, ...args);
      if (v) return v;
      if (Date.now() > until) throw new Error(`waited ${opts.timeout || 30000} ms for ${fn.toString().slice(0, 80)}`);
      await sleep(typeof opts.polling === 'number' ? opts.polling : 50);
    }
  }
  const keyActions = (values) => call('POST', `${sid}/actions`, { actions: [{ type: 'key', id: 'keyboard',
    actions: values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }] });
  async function element(css) {
    const e = await call('POST', `${sid}/element`, { using: 'css selector', value: css });
    return Object.values(e)[0];
  }
  // A press of the left button at a point of the viewport.
  const pointerClick = (x, y) => call('POST', `${sid}/actions`, { actions: [{ type: 'pointer', id: 'mouse',
    parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] });
  const page = {
    evaluate, waitForFunction,
    // The element scrolled into view and pressed in its middle.
    click: async (css) => call('POST', `${sid}/element/${await element(css)}/click`, {}),
    mouse: { click: pointerClick },
    goto: (u) => call('POST', `${sid}/url`, { url: u }),
    reload: () => call('POST', `${sid}/refresh`, {}),
    keyboard: {
      press: (name) => keyActions([KEYS[name] || name]),
      // Text only ever reaches the page through an editable element: send
      // keys to the one the css names.
      sendKeys: async (css, text) => call('POST', `${sid}/element/${await element(css)}/value`, { text }),
    },
  };
  return { url, page, work, driverPid: driver.pid,
    async close() {
      try { await call('DELETE', sid); } catch { /* already gone */ }
      driver.kill();
      x.proc.kill();
      server.close();
      rmSync(work, { recursive: true, force: true });
    } };
}

// The game loaded and drawn.
export async function openGame(env, { query = '' } = {}) {
  await env.page.goto(env.url + query);
  await env.page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  return { page: env.page };
}
