// What the page must do in every browser engine, written once for the
// Firefox and WebKit tests: a whole game to the ranking kept over a reload,
// and the sound. Each engine brings its own way of typing a line (typeLine
// types and submits it) and of reloading. The stray presses on the page and
// the lines' judging, as the sound log tells it, serve Chromium's tests too.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as L from './lib.mjs';

export const refDir = process.env.SUMIBARA_WEB_REF;
export const lines = readFileSync(`${refDir}/lines.txt`, 'utf8').split('\n').filter(Boolean);
// The round's clock and the input line's caret move with real time.
export const CLOCK = [50, 10, 100, 40], LINE = [0, 345, 474, 375];

// The Heart Sutra from the title to the ranking, frame for frame with the
// headless backend; the first line through firstLine (the engine's
// composition path), the rest through typeLine; the name through typeName.
export async function wholeGame(g, { firstLine, typeLine, typeName, reload }) {
  await L.settle(g);
  await L.expectFrame(g, 'title');
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  await firstLine(g, lines[0]);
  await L.settle(g);
  await L.expectFrame(g, 'round', [CLOCK, LINE]);
  for (const line of lines.slice(1)) await typeLine(g, line);
  await L.settle(g);
  await L.expectFrame(g, 'aftermath');
  await L.key(g, 'Enter', 25);
  await L.settle(g);
  assert.ok((await L.stats(g)).focusBox, 'no name box after the round');
  await typeName(g, '住職');
  await L.settle(g);
  await L.expectFrame(g, 'ranking');
  assert.deepEqual(await L.storedRanking(g), readFileSync(`${refDir}/game-ranking.dat`),
    'IndexedDB holds the bytes of ranking.dat the desktop writes');

  await reload(g);
  await g.page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  await L.settle(g);
  await L.key(g, 'ArrowDown');
  await L.key(g, 'Enter');
  await L.settle(g);
  await L.expectFrame(g, 'ranking');
}

// The sound as the page's kit sees it: the context running after a key,
// the title's music sounding at the analyser, then the chime after a right
// line and the chord after a wrong one.
export async function soundPlays(g, typeLine) {
  await L.settle(g);
  await L.key(g, 'ArrowDown');  // a key: the page may start its sound
  await L.key(g, 'ArrowUp');
  await g.page.waitForFunction(() => {
    const s = Module.sumibaraAudio.state();
    return s.context === 'running' && s.stream && s.stream.sounding;
  }, { timeout: 10000 }).catch(() => {});
  const state = await g.page.evaluate(() => Module.sumibaraAudio.state());
  assert.equal(state.context, 'running', `the sound never started: ${JSON.stringify(state)}`);
  assert.ok(state.stream && state.stream.sounding && state.stream.loop, `no music: ${JSON.stringify(state)}`);
  let peak = 0;
  for (let i = 0; i < 40 && peak <= 0.01; ++i) {
    peak = await g.page.evaluate(() => Module.sumibaraAudio.level());
    await L.sleep(25);
  }
  assert.ok(peak > 0.01, `the music is silent at the analyser (peak ${peak})`);

  await L.key(g, 'Enter', 4);
  await L.settle(g);
  const mark = await g.page.evaluate(() => Module.sumibaraAudio.log.length);
  await typeLine(g, lines[0]);
  await typeLine(g, 'あ');
  await L.settle(g);
  const played = await g.page.evaluate((m) =>
    Module.sumibaraAudio.log.slice(m).map((e) => `${e.op} ${e.name}`), mark);
  assert.deepEqual(played, ['Play 0 CHIMES2.opus', 'Play 1 CHORD2.opus'],
    'the chime for the right line, the chord for the wrong one');
}

// Presses that a player makes on the page mid-round, away from the game,
// as [what is pressed, how, whether to press it while composing too].
export const strays = [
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

export const RIGHT = 'CHIMES2.opus', WRONG = 'CHORD2.opus';
// The chimes and chords played since the mark: one a judged line.
export async function judged(g, mark) {
  return g.page.evaluate((m, names) => Module.sumibaraAudio.log.slice(m)
    .filter((e) => e.op.startsWith('Play') && names.includes(e.name)).map((e) => e.name), mark, [RIGHT, WRONG]);
}
export const mark = (g) => g.page.evaluate(() => Module.sumibaraAudio.log.length);

// The focus gone and keys arriving before it is back: what they typed
// never reached the line, and the Enters among them must judge nothing.
export async function keysPastTheGame(g) {
  await g.page.evaluate(() => {
    document.activeElement.blur();
    for (const [key, code] of [['m', 'KeyM'], ['a', 'KeyA'], ['Enter', 'Enter'], ['Enter', 'Enter']])
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true }));
  });
}
