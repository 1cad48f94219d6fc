// The browser build in WebKit (WebKitWebDriver and MiniBrowser on a private
// Xvfb, webdriver.mjs): no EditContext there, and no way to type into the
// canvas: text reaches the page only through its hidden <input>, here by
// element send keys. A whole game to the ranking kept over a reload, the
// sound (WebAudio runs without a sound device), and presses on the page
// mid-round that lose no line.
//   SUMIBARA_WEB_DIR=build-web/web SUMIBARA_WEB_REF=DIR node --test webkit.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import * as L from './lib.mjs';
import * as E from './engines.mjs';
import * as WD from './webdriver.mjs';

// One session at a time: both tests share it. Its storage starts empty
// (it lasts across reloads, not sessions).
let env;
before(async () => { env = await WD.start(process.env.SUMIBARA_WEB_DIR); });
after(async () => { if (env) await env.close(); });

async function typeLine(g, text) {
  await g.page.keyboard.sendKeys('#ime', text);
  await L.key(g, 'Enter');
}

test('WebKit: a whole game to the ranking through the page\'s field, kept over a reload', async () => {
  const g = await WD.openGame(env);
  assert.equal((await L.stats(g)).editContext, false, 'the page took EditContext, which WebKit lacks');
  await E.wholeGame(g, {
    firstLine: async (gg, t) => {
      const id = await gg.page.evaluate(() => document.activeElement && document.activeElement.id);
      assert.equal(id, 'ime', 'the page\'s field does not have the focus');
      await typeLine(gg, t);
    },
    typeLine, typeName: typeLine,
    reload: (gg) => gg.page.reload(),
  });
});

test('WebKit: the music and the effects play', async () => {
  const g = await WD.openGame(env);
  await E.soundPlays(g, typeLine);
});

// The presses of the real mouse (WebDriver's pointer actions and element
// clicks) on the page's margin, its guide and its buttons. 記録を読み込む is
// left out: a WebDriver session cannot cancel the file box it opens.
test('WebKit: a press anywhere on the page mid-round loses no line; keys that missed the field judge none', async () => {
  const g = await WD.openGame(env);
  await E.strayPressesLoseNoLine(g, E.strays.filter(([where]) => !where.startsWith('記録を読み込む')));
});
