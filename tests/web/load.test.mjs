// How the page loads: the progress bar from the first paint; the title from
// the first part alone; a picture, a character and a sound that come behind
// the title waited for, never drawn wrong; the service worker's second visit
// without the network (to a saved ranking) and its update to a new build;
// the server's precompressed files.
//   SUMIBARA_WEB_DIR=build-web/web SUMIBARA_WEB_REF=DIR node --test load.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync, brotliDecompressSync } from 'node:zlib';
import { serve } from '../../scripts/web/serve.mjs';
import * as L from './lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const webDir = process.env.SUMIBARA_WEB_DIR;
const refDir = process.env.SUMIBARA_WEB_REF;
const lines = readFileSync(`${refDir}/lines.txt`, 'utf8').split('\n').filter(Boolean);
const ref = (name) => L.readPpm(`${refDir}/${name}.ppm`);
const CLOCK = [50, 10, 100, 40], LINE = [0, 345, 474, 375];
const REST = /\/(late\.bin|fonts\/ipam-rest\.ttf|music\/[^/]+\.opus)$/;

let env;
before(async () => { env = await L.start(webDir); });
after(async () => { await env.close(); });

// Requests whose path matches are held until released; the others go on.
async function holding(page, pattern) {
  const held = [];
  let open = false;
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (!open && pattern.test(new URL(r.url()).pathname)) held.push(r);
    else r.continue();
  });
  return {
    held,
    release() { open = true; held.splice(0).forEach((r) => r.continue()); },
  };
}

async function newPage(context, pattern, init) {
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 850 });
  if (init) await page.evaluateOnNewDocument(...[].concat(init));
  const hold = pattern ? await holding(page, pattern) : null;
  return { page, hold };
}

async function toTitle(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  return { page, cdp: await page.createCDPSession() };
}

async function expectFrame(g, name, skip = []) {
  let d;
  for (let i = 0; i < 20; ++i) {
    d = L.diff(await L.canvas(g), ref(name), skip);
    if (d.count === 0) return;
    await L.sleep(100);
  }
  assert.fail(`${name}: ${d.count} pixels differ from the headless frame: ${d.first.join('; ')}`);
}

function differing(a, b, [x0, y0, x1, y1]) {
  let n = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      const i = (y * L.W + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
    }
  }
  return n;
}

test('a progress bar in bytes from the first paint, gone once the title is drawn', async () => {
  const ctx = await env.browser.createBrowserContext();
  const { page, hold } = await newPage(ctx, /\/sumibara\.wasm$/);
  await page.goto(env.url);
  await page.waitForFunction(() => /読み込み中 [0-9.]+ \/ [0-9.]+ MB/.test(
    document.getElementById('loading-text').textContent), { timeout: 10000 });
  const shown = await page.evaluate(() => {
    const box = document.getElementById('loading');
    const fill = document.getElementById('loading-fill');
    return { visible: box.offsetWidth > 0 && getComputedStyle(box).display !== 'none',
             fill: fill.offsetWidth / fill.parentNode.offsetWidth,
             text: document.getElementById('loading-text').textContent };
  });
  assert.ok(shown.visible, 'no progress box while loading');
  // The package and the script have come, the program not: part of the way.
  assert.ok(shown.fill > 0 && shown.fill < 1, `the bar at ${shown.fill}: ${shown.text}`);
  await page.screenshot({ path: join(webDir, '..', 'loading.png') });
  hold.release();
  await page.waitForFunction(() => Module.sumibaraPage && Module.sumibaraPage.stats.frames > 0,
    { timeout: 60000 });
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none');
  await ctx.close();
});

test('the title from the first part alone; a round waits for its pictures, then draws them right', async () => {
  const ctx = await env.browser.createBrowserContext();
  const { page, hold } = await newPage(ctx, REST);
  const g = await toTitle(page, env.url);
  await L.settle(g);
  await expectFrame(g, 'title');
  assert.ok(hold.held.length > 0, 'nothing of the rest was asked for');
  await L.key(g, 'Enter', 4);
  // The round's first frame needs the pictures still held: nothing new drawn.
  await L.sleep(500);
  const waiting = await L.stats(g);
  assert.equal(waiting.waiting, false, 'the loop went on without its pictures');
  const before = await L.canvas(g);
  hold.release();
  await L.settle(g);
  assert.ok(differing(before, await L.canvas(g), [0, 0, L.W, L.H]) > 1000, 'the round was not drawn');
  await L.compose(g, lines[0]);
  await L.settle(g);
  await expectFrame(g, 'composing', [CLOCK]);
  await ctx.close();
});

test('a picture file that fails is fetched again: the round then draws right', async () => {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport({ width: 1000, height: 850 });
  await page.setRequestInterception(true);
  let refused = 0;
  page.on('request', (r) => {
    if (/\/late\.bin$/.test(r.url()) && refused++ === 0) r.abort('connectionreset');
    else r.continue();
  });
  const g = await toTitle(page, env.url);
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await g.page.waitForFunction(() => Module.sumibaraPage.stats.focusBox, { timeout: 20000 });
  assert.ok(refused >= 2, 'late.bin was not asked for again');
  await L.settle(g);
  await L.compose(g, lines[0]);
  await L.settle(g);
  await expectFrame(g, 'composing', [CLOCK]);
  await ctx.close();
});

test('a typed kanji beyond the first part draws nothing until the rest of the font has come', async () => {
  const ctx = await env.browser.createBrowserContext();
  const { page, hold } = await newPage(ctx, /\/fonts\/ipam-rest\.ttf$/);
  const g = await toTitle(page, env.url);
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await g.page.waitForFunction(() => Module.sumibaraPage.stats.focusBox, { timeout: 20000 });
  await L.settle(g);
  const empty = await L.canvas(g);
  await L.commit(g, '鬱鬱鬱');  // no line or reading of the game holds it
  await L.settle(g);
  // The caret moves (and blinks): a few pixels; no glyph is drawn.
  const early = differing(empty, await L.canvas(g), LINE);
  assert.ok(early < 80, `${early} pixels drawn in the line before the font came`);
  hold.release();
  await g.page.waitForFunction(() => window.sumibaraLoader.stats.restDoneAt > 0, { timeout: 30000 });
  await L.settle(g);
  const late = differing(empty, await L.canvas(g), LINE);
  assert.ok(late > early + 150, `the kanji drew ${late - early} pixels once the font came`);
  await ctx.close();
});

// 職 of the name 住職 is in none of the game's own texts: a ranking shown
// before the rest of the font came lacks it, and is drawn again once it came.
test('a ranking shown before the rest of the font came is drawn whole once it comes', async () => {
  const ctx = await env.browser.createBrowserContext();
  try {
    const { page, hold } = await newPage(ctx, /\/fonts\/ipam-rest\.ttf$/);
    const g = await toTitle(page, env.url);
    await L.settle(g);
    await (await g.page.$('#ranking-file')).uploadFile(`${refDir}/game-ranking.dat`);
    await g.page.waitForFunction(() => /読み込みました/.test(document.getElementById('status').textContent),
      { timeout: 10000 });
    await L.key(g, 'ArrowDown');
    await L.key(g, 'Enter');
    await L.settle(g);
    const early = L.diff(await L.canvas(g), ref('ranking'));
    assert.ok(early.count > 0, 'the name was whole before the rest of the font came');
    hold.release();
    await g.page.waitForFunction(() => window.sumibaraLoader.stats.restDoneAt > 0, { timeout: 30000 });
    await L.settle(g);
    await expectFrame(g, 'ranking');
  } finally {
    await ctx.close();
  }
});

test('the title music asked for before its file came starts once it is decoded', async () => {
  const ctx = await env.browser.createBrowserContext();
  const { page, hold } = await newPage(ctx, /\/music\/gion5\.opus$/);
  const g = await toTitle(page, env.url);
  await L.key(g, 'Shift');  // the first key lets the sound start
  await g.page.waitForFunction(() => {
    const s = Module.sumibaraAudio.state().stream;
    return s && s.name === 'gion5.opus' && s.playing;
  }, { timeout: 20000 });
  assert.equal((await g.page.evaluate(() => Module.sumibaraAudio.state().stream)).sounding, false);
  hold.release();
  await g.page.waitForFunction(() => Module.sumibaraAudio.state().stream.sounding, { timeout: 20000 });
  await ctx.close();
});

// A served copy of the build, for the service worker's tests: its own
// origin, taken away to be offline, or changed as a new build.
async function copyServed() {
  const dir = mkdtempSync(join(tmpdir(), 'sumibara-sw-'));
  cpSync(webDir, dir, { recursive: true });
  const server = await serve(dir);
  return { dir, server, url: `http://127.0.0.1:${server.address().port}/`,
    close() { server.closeAllConnections(); server.close(); rmSync(dir, { recursive: true, force: true }); } };
}

const cacheNames = (page) => page.evaluate(async () =>
  (await caches.keys()).filter((k) => k.startsWith('sumibara-')));

// The worker registered after the rest came, active with its files cached.
async function kept(page) {
  await page.waitForFunction(() => window.sumibaraLoader.stats.restDoneAt > 0, { timeout: 60000 });
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === 'activated';
  }, { timeout: 30000, polling: 100 });
  return cacheNames(page);
}

test('a second visit without the network reaches the title and saves a ranking', async () => {
  const site = await copyServed();
  const ctx = await env.browser.createBrowserContext();
  try {
    const first = await ctx.newPage();
    await toTitle(first, site.url);
    const version = await first.evaluate(() => window.sumibaraLoader.stats.version);
    // Once active, the worker has every file of this version cached.
    assert.deepEqual(await kept(first), [`sumibara-${version}`]);
    await first.close();
    site.server.closeAllConnections();
    await new Promise((ok) => site.server.close(ok));

    const { page } = await newPage(ctx, null, [L.fastClock, 1]);
    const g = await toTitle(page, site.url + '?editcontext=0');
    await L.settle(g);
    await expectFrame(g, 'title');
    await L.key(g, 'Enter', 4);
    await L.settle(g);
    await g.page.evaluate(() => window.sumibaraClock(200));
    await g.page.waitForFunction(() => Module.sumibaraPage.stats.boxes === 0, { timeout: 20000 });
    await g.page.evaluate(() => window.sumibaraClock(1));
    for (let i = 0; i < 100 && !(await L.stats(g)).focusBox; ++i) { await L.key(g, 'Enter'); await L.settle(g, 40); }
    assert.ok((await L.stats(g)).focusBox, 'no name box offline');
    await L.commit(g, '住職');
    await L.settle(g);
    await L.key(g, 'Enter');
    await g.page.waitForFunction(() => Module.sumibaraStore.get('ranking.dat').then((v) => v !== undefined),
      { timeout: 20000, polling: 100 });
    // ranking.dat's text is CP932 with every byte raised by 0x5A.
    const text = new TextDecoder('shift_jis').decode(Uint8Array.from(await L.storedRanking(g), (b) => (b - 0x5a) & 0xff));
    assert.match(text, /住職/, 'the name is not in the saved ranking');
  } finally {
    await ctx.close();
    rmSync(site.dir, { recursive: true, force: true });
  }
});

test('a new build is kept beside the old, and played once no page of the old is open', async () => {
  const site = await copyServed();
  const ctx = await env.browser.createBrowserContext();
  const visit = async () => {
    const page = await ctx.newPage();
    await toTitle(page, site.url);
    return { page, version: await page.evaluate(() => window.sumibaraLoader.stats.version) };
  };
  try {
    const first = await visit();
    assert.deepEqual(await kept(first.page), [`sumibara-${first.version}`]);
    // A new build: one file changed, the list and version stamped again.
    writeFileSync(join(site.dir, 'page.js'), readFileSync(join(site.dir, 'page.js'), 'utf8') + '\n// new\n');
    execFileSync('node', [join(here, '../../scripts/web/stamp.mjs'), join(here, '../../platform/web'), site.dir]);
    await first.page.close();
    // The next visit plays the kept version while the new one is fetched.
    const second = await visit();
    assert.equal(second.version, first.version);
    await second.page.waitForFunction(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return r && r.waiting && r.waiting.state === 'installed';
    }, { timeout: 30000, polling: 100 });
    assert.equal((await cacheNames(second.page)).length, 2, 'the new files are not kept beside the old');
    await second.page.close();
    const third = await visit();
    assert.notEqual(third.version, first.version);
    assert.deepEqual(await cacheNames(third.page), [`sumibara-${third.version}`]);
    await third.page.close();
  } finally {
    await ctx.close();
    site.close();
  }
});

function get(url, acceptEncoding) {
  return new Promise((ok, fail) => {
    request(url, { headers: acceptEncoding ? { 'Accept-Encoding': acceptEncoding } : {} }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

test('the server sends the precompressed copy the browser takes, else the file itself', async () => {
  const cases = [
    // file, Accept-Encoding, encoding sent
    ['sumibara.wasm', 'gzip, deflate, br', 'br'],
    ['sumibara.wasm', 'gzip', 'gzip'],
    ['sumibara.wasm', '', undefined],
    ['fonts/ipam-rest.ttf', 'br', 'br'],
    ['music/gion5.opus', 'gzip, br', undefined],  // compressed already
  ];
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, undefined: (b) => b };
  for (const [file, accept, encoding] of cases) {
    const r = await get(env.url + file, accept);
    const what = `${file} with "${accept}"`;
    assert.equal(r.headers['content-encoding'], encoding, what);
    assert.equal(Number(r.headers['content-length']), r.body.length, what);
    assert.ok(decode[encoding](r.body).equals(readFileSync(join(webDir, file))), `${what}: not the file's bytes`);
  }
  assert.equal((await get(env.url + 'sumibara.wasm', 'br')).headers['content-type'], 'application/wasm');
});
