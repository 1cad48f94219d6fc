// The browser build's figures, beside the desktop's: page load to the title
// frame (cold: an empty cache; cached: a reload that revalidates), bytes a
// first visit transfers (gzip, as scripts/web/serve.mjs sends), Enter to the
// frame with the judged line (from the key event to the frame put on the
// canvas; the key's time taken before the page's own listener), an idle tab
// (frames drawn and CPU used in 5 s at the title), and a cold first visit at
// 10 Mbit/s with 40 ms latency (the title's time, the bytes before it and in
// all).
// Not a test: it prints figures. Run by tools/bench/web/run.sh.
//   node bench.mjs WEB_DIR LINES_TXT [RUNS]
import { readFileSync } from 'node:fs';
import * as L from '../../../tests/web/lib.mjs';

const [webDir, linesFile, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 5);
const lines = readFileSync(linesFile, 'utf8').split('\n').filter(Boolean);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const env = await L.start(webDir);

async function titleAt(page) {
  await page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000, polling: 5 });
  // The first frame's time on the page's clock: from the navigation's start.
  return page.evaluate(() => Module.sumibaraPage.stats.firstFrameAt);
}

const cold = [], cached = [], bytes = [], enter = [], idleCpu = [], idleFrames = [];
for (let r = 0; r < runs; ++r) {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  let sum = 0;
  cdp.on('Network.loadingFinished', (e) => { sum += e.encodedDataLength; });
  await page.goto(env.url);
  cold.push(await titleAt(page));
  await L.sleep(300);
  bytes.push(sum);
  await page.reload();
  cached.push(await titleAt(page));

  // Idle at the title: nothing changes, nothing should run.
  await L.sleep(500);
  const m0 = await page.metrics();
  const f0 = await page.evaluate(() => Module.sumibaraPage.stats.frames);
  await L.sleep(5000);
  const m1 = await page.metrics();
  idleFrames.push((await page.evaluate(() => Module.sumibaraPage.stats.frames)) - f0);
  idleCpu.push(100 * (m1.TaskDuration - m0.TaskDuration) / 5);

  if (r === 0) {
    const g = { page, cdp };
    await L.key(g, 'Enter', 4);
    await L.settle(g);
    await page.evaluate(() => window.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') window.benchEnterAt = performance.now();
    }, true));
    for (const line of lines.slice(0, 59)) {
      await L.commit(g, line);
      await L.settle(g, 30);
      const f = await page.evaluate(() => Module.sumibaraPage.stats.frames);
      await L.key(g, 'Enter');
      await page.waitForFunction((n) => Module.sumibaraPage.stats.frames > n, { polling: 5 }, f);
      await L.settle(g, 30);
      enter.push(await page.evaluate(() => Module.sumibaraPage.stats.firstFrameAfter(window.benchEnterAt) - window.benchEnterAt));
    }
  }
  await ctx.close();
}

// A first visit over a slow line, as DevTools emulates one: 10 Mbit/s down
// and up, 40 ms latency, an empty cache. The title's time, the bytes that
// came before it (as sent: compressed) and the whole visit's, once the
// loader has fetched the rest.
const slow = [], beforeTitle = [], wholeVisit = [], restAt = [];
for (let r = 0; r < runs; ++r) {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
    downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
  const done = [];
  cdp.on('Network.loadingFinished', (e) => done.push({ bytes: e.encodedDataLength, at: e.timestamp }));
  let origin = 0;
  cdp.once('Network.requestWillBeSent', (e) => { origin = e.timestamp; });
  await page.goto(env.url);
  const title = await titleAt(page);
  slow.push(title);
  await page.waitForFunction(() => window.sumibaraLoader.stats.restDoneAt > 0, { timeout: 120000, polling: 50 });
  restAt.push(await page.evaluate(() => window.sumibaraLoader.stats.restDoneAt));
  await L.sleep(200);
  // The title's frame on the page's clock is from the navigation's start; the
  // protocol's timestamps are seconds from the first request.
  beforeTitle.push(done.filter((d) => (d.at - origin) * 1000 <= title).reduce((a, d) => a + d.bytes, 0));
  wholeVisit.push(done.reduce((a, d) => a + d.bytes, 0));
  await ctx.close();
}
await env.close();
const f = (v) => v.toFixed(1);
const mb = (v) => `${(v / 1e6).toFixed(2)} MB`;
console.log(`at 10 Mbit/s, 40 ms, cold: the title after ${f(median(slow))} ms median of ${runs} (${slow.map(f).join(', ')}); ` +
  `${mb(median(beforeTitle))} before it; the rest in by ${f(median(restAt))} ms; ${mb(median(wholeVisit))} in all`);
console.log(`page load to the title frame, cold: ${f(median(cold))} ms median of ${runs} (${cold.map(f).join(', ')})`);
console.log(`page load to the title frame, cached: ${f(median(cached))} ms median (${cached.map(f).join(', ')})`);
console.log(`first visit transferred: ${(median(bytes) / 1e6).toFixed(2)} MB (${(median(bytes) / 1048576).toFixed(2)} MiB)`);
console.log(`Enter to the judged frame: ${enter.length ? f(median(enter)) : '-'} ms median, ${enter.length ? f(Math.max(...enter)) : '-'} ms worst (${enter.length} lines)`);
console.log(`idle tab at the title, 5 s: ${median(idleFrames)} frames drawn, ${median(idleCpu).toFixed(2)} % of a core`);
