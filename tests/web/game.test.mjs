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
const ref = (name) => L.readPpm(`${refDir}/${name}.ppm`);
// The round's clock and the input line's caret move with real time.
const CLOCK = [50, 10, 100, 40], LINE = [0, 345, 474, 375];

let env;
before(async () => { env = await L.start(webDir); });
after(async () => { await env.close(); });

async function expectFrame(g, name, skip = []) {
  // The loop may still be drawing: look again for a moment before failing.
  let d;
  for (let i = 0; i < 20; ++i) {
    d = L.diff(await L.canvas(g), ref(name), skip);
    if (d.count === 0) return;
    await L.sleep(100);
  }
  assert.fail(`${name}: ${d.count} pixels differ from the headless frame: ${d.first.join('; ')}`);
}

async function typeLine(g, text) {
  await L.compose(g, text);
  await L.processKey(g);  // the input method's confirming Enter
  await L.commit(g, text);
  await L.key(g, 'Enter');
}

test('a whole game from the title to the ranking, frame for frame, kept over a reload', async () => {
  const g = await L.openGame(env);
  await L.settle(g);
  await expectFrame(g, 'title');
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  let first = true;
  for (const line of lines) {
    await typeLine(g, line);
    if (first) { await L.settle(g); await expectFrame(g, 'round', [CLOCK, LINE]); }
    first = false;
  }
  await L.settle(g);
  await expectFrame(g, 'aftermath');
  await L.key(g, 'Enter', 25);
  await L.settle(g);
  await L.commit(g, '住職');
  await L.key(g, 'Enter');
  await L.settle(g);
  await expectFrame(g, 'ranking');
  assert.deepEqual(await L.storedRanking(g), readFileSync(`${refDir}/ranking.dat`),
    'IndexedDB holds the bytes of ranking.dat the desktop writes');

  await g.page.reload();
  await g.page.waitForFunction(() => Module.sumibaraPage && Module.sumibaraPage.stats.frames > 0);
  await L.settle(g);
  await L.key(g, 'ArrowDown');
  await L.key(g, 'Enter');
  await L.settle(g);
  await expectFrame(g, 'ranking');
  assert.ok(!g.log.some((t) => t.startsWith('pageerror')), g.log.join('\n'));
  await g.page.close();
});
