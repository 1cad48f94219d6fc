// The game's input line under the browser's mouse and clipboard: a click
// places the caret, a double click selects a run of one script, Ctrl+C
// and Ctrl+V go through the browser's clipboard, typing replaces a
// selection, and the pointer is an I-beam over the line.
//   SUMIBARA_WEB_DIR=build-web/web node --test line.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import * as L from './lib.mjs';

let env;
before(async () => { env = await L.start(process.env.SUMIBARA_WEB_DIR); });
after(async () => { await env.close(); });

const LINE_Y = 360;  // the round's input line, in client pixels

// A client pixel's centre on the page.
async function at(g, x, y) {
  const r = await g.page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, sx: b.width / 474, sy: b.height / 375 };
  });
  return [r.left + (x + 0.5) * r.sx, r.top + (y + 0.5) * r.sy];
}
async function click(g, x, y, clickCount = 1) {
  const [px, py] = await at(g, x, y);
  await g.page.mouse.click(px, py, { clickCount });
  await L.settle(g, 60);
}
async function ctrl(g, key) {
  await g.page.keyboard.down('Control');
  await g.page.keyboard.press(key);
  await g.page.keyboard.up('Control');
  await L.settle(g, 60);
}
const clipboard = (g) => g.page.evaluate(() => navigator.clipboard.readText());
// The line's whole text, as Ctrl+A and Ctrl+C put it on the clipboard.
async function lineText(g) {
  await g.page.evaluate(() => navigator.clipboard.writeText('(nothing copied)'));
  await ctrl(g, 'KeyA');
  await ctrl(g, 'KeyC');
  return clipboard(g);
}

test('the input line: click, double click, copy and paste, typing over a selection', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await ctx.overridePermissions(env.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await g.page.bringToFront();
  await L.settle(g);
  await L.key(g, 'Enter', 4);  // the first round: its line has the focus
  await L.settle(g);
  await L.commit(g, 'まかはんにゃ般若');
  await L.settle(g, 60);

  // The pointer: an I-beam over the line, the arrow elsewhere.
  const cursor = () => g.page.evaluate(() => document.getElementById('screen').style.cursor);
  await g.page.mouse.move(...(await at(g, 200, LINE_Y)));
  await L.settle(g, 60);
  assert.equal(await cursor(), 'text');
  await g.page.mouse.move(...(await at(g, 200, 100)));
  await L.settle(g, 60);
  assert.equal(await cursor(), '');

  // Inside the text: the run under the pointer (the text's right end read
  // from the canvas; 般若 is its last quarter).
  const right = await g.page.evaluate((y) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const px = (x) => d.slice(4 * (y * c.width + x), 4 * (y * c.width + x) + 3).join();
    const bg = px(c.width >> 1);  // the empty field inside its border
    let x = c.width - 8;
    while (x > 0 && px(x) === bg) --x;
    return x;
  }, LINE_Y);
  assert.ok(right > 40 && right < 237, `no text drawn in the line (right end ${right})`);
  await click(g, Math.round(right * 0.6), LINE_Y, 2);
  await ctrl(g, 'KeyC');
  assert.equal(await clipboard(g), 'まかはんにゃ', 'the double click did not select the run under it');

  // Past the text's end a double click takes the run at that end.
  await click(g, 470, LINE_Y, 2);
  await ctrl(g, 'KeyC');
  assert.equal(await clipboard(g), '般若', 'the double click did not select the run');

  // A click before the text puts the caret at its start; the paste goes there.
  await click(g, 0, LINE_Y);
  await ctrl(g, 'KeyV');
  assert.equal(await lineText(g), '般若まかはんにゃ般若');

  // Typed text takes a selection's place.
  await click(g, 470, LINE_Y, 2);
  await L.commit(g, '波羅');
  await L.settle(g, 60);
  assert.equal(await lineText(g), '般若まかはんにゃ波羅');

  // Ctrl+X takes the selection out, onto the clipboard.
  await click(g, 470, LINE_Y, 2);
  await ctrl(g, 'KeyX');
  assert.equal(await clipboard(g), '波羅');
  assert.equal(await lineText(g), '般若まかはんにゃ');

  // A drag that leaves the canvas goes on selecting: here to the text's
  // end, from its third character.
  const third = Math.round(right * 2.3 / 8);  // the left half of ま, the third character
  const [x0, y0] = await at(g, third, LINE_Y);
  await g.page.mouse.move(x0, y0);
  await g.page.mouse.down();
  const [x1] = await at(g, 473, LINE_Y);
  await g.page.mouse.move(x1 + 40, y0 + 60);  // straight out, below and right
  await g.page.mouse.up();
  await L.settle(g, 60);
  await ctrl(g, 'KeyC');
  assert.equal(await clipboard(g), 'まかはんにゃ');

  // Shift and a click extend the selection from where it was anchored.
  await click(g, 0, LINE_Y);
  await g.page.keyboard.down('Shift');
  await click(g, third, LINE_Y);
  await g.page.keyboard.up('Shift');
  await ctrl(g, 'KeyC');
  assert.equal(await clipboard(g), '般若');
  await ctx.close();
});
