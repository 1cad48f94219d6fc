// The page around the game tells the player what is wrong, in plain words,
// when the browser cannot run it or refuses its storage.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import * as L from './lib.mjs';

let env;
before(async () => { env = await L.start(process.env.SUMIBARA_WEB_DIR); });
after(async () => { await env.close(); });

async function notice(init) {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.evaluateOnNewDocument(init);
  await page.goto(env.url);
  await page.waitForFunction(() => document.getElementById('notice').style.display === 'block',
    { timeout: 20000 });
  const text = await page.evaluate(() => document.getElementById('notice').textContent);
  return { ctx, page, text };
}

test('without WebAssembly the page says so and loads nothing', async () => {
  const { ctx, page, text } = await notice(() => { delete window.WebAssembly; });
  assert.match(text, /WebAssembly/);
  assert.equal(await page.evaluate(() => !!document.querySelector('script[src="sumibara.js"]')), false);
  await ctx.close();
});

test('storage refused: the page says results cannot be kept, and the game still plays', async () => {
  const { ctx, page, text } = await notice(() => {
    IDBFactory.prototype.open = function () { throw new DOMException('denied', 'SecurityError'); };
  });
  assert.match(text, /IndexedDB/);
  await page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  await ctx.close();
});

test('without WebAudio the game says so once and plays on silent', async () => {
  const ctx = await env.browser.createBrowserContext();
  const page = await ctx.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  await page.evaluateOnNewDocument(() => { delete window.AudioContext; delete window.webkitAudioContext; });
  await page.goto(env.url);
  await page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  const box = 'message box: EZSound インタフェースの初期化に失敗しました。';
  for (let i = 0; i < 40 && !log.includes(box); ++i) await L.sleep(50);
  assert.ok(log.includes(box), log.join(' | '));
  const g = { page };
  await L.key(g, 'Enter');  // OK
  await L.settle(g);
  await L.key(g, 'Enter', 4);  // the game goes on: the round's input line
  await L.settle(g);
  assert.ok((await L.stats(g)).focusBox, 'the game did not go on');
  assert.equal(log.filter((t) => t.startsWith('message box:')).length, 1);
  await ctx.close();
});
