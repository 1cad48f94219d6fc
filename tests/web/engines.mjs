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
  await L.restIn(g);  // the name's kanji
  assert.ok((await L.stats(g)).focusBox, 'no name box after the round');
  await typeName(g, '住職');
  await L.settle(g);
  await L.expectFrame(g, 'ranking');
  assert.deepEqual(await L.storedRanking(g), readFileSync(`${refDir}/game-ranking.dat`),
    'IndexedDB holds the bytes of ranking.dat the desktop writes');

  await reload(g);
  await g.page.waitForFunction(() => window.Module && Module.sumibaraPage &&
    Module.sumibaraPage.stats.frames > 0, { timeout: 60000 });
  await L.restIn(g);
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

// The hidden <input> has the keyboard while a line is open.
export async function fieldFocused(g) {
  const id = await g.page.evaluate(() => document.activeElement && document.activeElement.id);
  assert.equal(id, 'ime', 'the page\'s field does not have the focus');
}

// A composition opened in the page's field as an input method delivers one
// there (the field must have the keyboard), and its commit.
export async function startComposition(g, text) {
  await fieldFocused(g);
  await g.page.evaluate((t) => {
    const el = document.activeElement;
    el.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
    el.value = t;
    el.dispatchEvent(new CompositionEvent('compositionupdate', { data: t }));
    el.dispatchEvent(new InputEvent('input', { data: t, isComposing: true, inputType: 'insertCompositionText' }));
  }, text);
}
export async function endComposition(g, text) {
  await g.page.evaluate((t) => {
    const el = document.getElementById('ime');
    el.dispatchEvent(new InputEvent('input', { data: t, isComposing: true, inputType: 'insertCompositionText' }));
    el.dispatchEvent(new CompositionEvent('compositionend', { data: t }));
  }, text);
}

// Through the page's field: each press of the table mid-round, before a
// line and while one is being composed, then the input method's Enter, its
// commit and the Enter that submits the line: judged right, the field
// keeping the keyboard throughout. Then keys that missed the field: their
// Enters, and the next one, judge nothing; the line typed again is right.
export async function strayPressesLoseNoLine(g, presses) {
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  const finish = async (line) => {
    await L.key(g, 'Enter');
    await endComposition(g, line);
    await L.key(g, 'Enter');
    await L.settle(g, 60);
  };
  // A real input method's composition ends when its field loses the
  // keyboard, even for a moment: the field must never lose it.
  await g.page.evaluate(() => {
    window.fieldLeft = 0;
    document.getElementById('ime').addEventListener('blur', () => ++window.fieldLeft);
  });
  let n = 0;
  for (const [where, press, midComposition = true] of presses) {
    for (const when of midComposition ? ['before the line', 'while composing'] : ['before the line']) {
      const line = lines[n++];
      const m = await mark(g);
      if (when === 'before the line') {
        await press(g);
        await L.settle(g, 60);
      }
      await startComposition(g, line);
      if (when === 'while composing') {
        await g.page.evaluate(() => { window.fieldLeft = 0; });
        await press(g);
        await L.settle(g, 60);
        assert.equal((await L.stats(g)).composition, line, `${where} ${when}: the composition went away`);
        assert.equal(await g.page.evaluate(() => window.fieldLeft), 0, `${where} ${when}: the field lost the keyboard`);
      }
      await finish(line);
      assert.deepEqual(await judged(g, m), [RIGHT], `${where} ${when}: the line was not judged right`);
      await fieldFocused(g);
    }
  }
  const m = await mark(g);
  await keysPastTheGame(g);
  await L.settle(g, 60);
  await L.key(g, 'Enter');
  await L.settle(g, 60);
  assert.deepEqual(await judged(g, m), [], 'an Enter judged a line the game never saw typed');
  await startComposition(g, lines[n]);
  await finish(lines[n]);
  assert.deepEqual(await judged(g, m), [RIGHT]);
}
