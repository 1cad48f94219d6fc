// Run by mozc.sh (as its own user, with ibus and Mozc on $DISPLAY): the page
// in a Chromium, Firefox or WebKit window, typed through Mozc with real X
// keys (xdotool), after real presses on two of the page's buttons, its
// volume and its margin; then the same presses in the middle of the next
// line's composition.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import * as L from './lib.mjs';
import * as WD from './webdriver.mjs';

const refDir = process.env.SUMIBARA_WEB_REF;
const CLOCK = [50, 10, 100, 40], LINE = [0, 345, 474, 375];
const xdo = (...a) => execFileSync('xdotool', a, { encoding: 'utf8' });
const keys = async (...k) => { xdo('key', '--delay', '90', ...k); await L.sleep(250); };

async function composition(g) { return (await L.stats(g)).composition; }
async function waitFor(g, what, f) {
  for (let i = 0; i < 40; ++i) { if (await f()) return; await L.sleep(100); }
  assert.fail(`${what}: the composition is '${await composition(g)}'`);
}
// Steps through the selected clause's candidates until the composition
// begins with text (their order differs between Mozc versions).
async function pick(g, text, whole = false) {
  for (let n = 0; n <= 12; ++n) {
    const c = await composition(g);
    if (whole ? c === text : c.startsWith(text)) return n;
    await keys('Down');
  }
  assert.fail(`no candidate gives ${text}: '${await composition(g)}'`);
}

// Viewable windows other than the browser's (its processes' pids), as x,
// y, w, h on the screen.
function otherWindows(browserPids) {
  const out = [];
  const list = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' });
  for (const m of list.matchAll(/^\s+(0x[0-9a-f]+) /gm)) {
    const info = execFileSync('xwininfo', ['-id', m[1]], { encoding: 'utf8' });
    if (!/IsViewable/.test(info)) continue;
    let pid = '';
    try { pid = execFileSync('xdotool', ['getwindowpid', m[1]], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim(); } catch { /* none */ }
    const num = (k) => Number(info.match(new RegExp(`${k}:\\s*(-?\\d+)`))[1]);
    const w = { id: m[1], pid, x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'),
      w: num('Width'), h: num('Height') };
    if (w.w >= 20 && w.h >= 10) out.push(w);
  }
  return out.filter((w) => !browserPids.includes(w.pid));
}

// Mozc learns from each conversion: one way of taking the text per run
// (mozc.sh PATH), each with a Mozc of its own.
const query = process.env.SUMIBARA_WEB_QUERY || '';
const browser = process.env.SUMIBARA_WEB_BROWSER || 'chromium';
const editContext = browser === 'chromium' && !query;  // Firefox and WebKit have none
const how = editContext ? 'EditContext' : 'the <input> fallback';
test(`まかはんにゃはら through Mozc in ${browser} (${how}): converted, confirmed, submitted, judged right`, async () => {
  const webkit = browser === 'webkit';
  const env = webkit ? await WD.start(process.env.SUMIBARA_WEB_DIR, { own: false })
    : await L.start(process.env.SUMIBARA_WEB_DIR, { headless: false, browser });
  try {
    const g = webkit ? await WD.openGame(env, { query }) : await L.openGame(env, { query });
    if (!webkit) await g.page.bringToFront();
    // MiniBrowser is the WebKit driver's child.
    const pids = webkit ? execFileSync('pgrep', ['-P', String(env.driverPid)], { encoding: 'utf8' }).split('\n').filter(Boolean)
      : [String(env.browser.process().pid)];
    // No window manager runs here, so the keyboard follows the pointer
    // (PointerRoot): with the pointer moved to the page's margin, Firefox
    // lost the focus at the first key, which ended its composition. The
    // browser's window is given the focus as a window manager gives it.
    const wid = pids.flatMap((p) => {
      try { return xdo('search', '--onlyvisible', '--pid', p).split('\n').filter(Boolean); } catch { return []; }
    })[0];
    assert.ok(wid, 'no window of the browser');
    xdo('windowfocus', '--sync', wid);
    await L.settle(g);
    await keys('Return', 'Return', 'Return', 'Return');
    await L.settle(g);
    assert.ok((await L.stats(g)).focusBox, 'the round has no input line');
    // Stray presses of the real mouse on the page before the line: two of
    // its buttons, its volume and its margin (there is no ranking yet: the
    // first downloads nothing).
    const onScreen = (x, y) => g.page.evaluate((x, y) => [x + window.screenX + (window.outerWidth - window.innerWidth),
      y + window.screenY + (window.outerHeight - window.innerHeight)], x, y);
    // Each place is found just before its press: a press may change the
    // page's bar (a status line), and the game refits to the room left.
    const place = (id) => g.page.evaluate((id) => {
      const c = document.getElementById('screen').getBoundingClientRect();
      if (!id) return [c.left / 2, c.top + 40];
      const b = document.getElementById(id).getBoundingClientRect();
      return [b.left + b.width / 2, b.top + b.height / 2];
    }, id);
    const strayClicks = async () => {
      for (const id of ['save-ranking', 'mute', 'volume', '']) {
        const [sx, sy] = await onScreen(...await place(id));
        xdo('mousemove', String(Math.round(sx)), String(Math.round(sy)), 'click', '1');
        await L.sleep(250);
      }
    };
    await g.page.evaluate(() => {
      window.pressedOn = [];
      document.addEventListener('mousedown', (e) =>
        window.pressedOn.push(e.target.closest('#volume') ? 'volume' : e.target.id || e.target.tagName), true);
    });
    await strayClicks();
    // The presses reached the page where they were aimed (the margin is the
    // page's stage around the game).
    assert.deepEqual(await g.page.evaluate(() => window.pressedOn), ['save-ranking', 'mute', 'volume', 'stage'],
      'the stray presses missed their places');
    // The window loses the keyboard (to no window at all, as when the
    // player turns to another program) and gets it back: the line is then
    // typed into the game, not lost to a page without the focus.
    execFileSync('python3', ['-c', 'import ctypes\nx = ctypes.cdll.LoadLibrary("libX11.so.6")\n' +
      'x.XOpenDisplay.restype = ctypes.c_void_p\nd = ctypes.c_void_p(x.XOpenDisplay(None))\n' +
      'x.XSetInputFocus(d, 0, 0, 0)\nx.XSync(d, 0)\n']);
    await g.page.waitForFunction(() => !document.hasFocus(), { timeout: 5000 });
    xdo('windowfocus', '--sync', wid);
    await g.page.waitForFunction(() => document.hasFocus(), { timeout: 5000 });
    await L.settle(g);
    const before = await L.canvas(g);
    xdo('key', '--delay', '90', 'm', 'a', 'k', 'a', 'h', 'a', 'n', 'n', 'n', 'y', 'a', 'h', 'a', 'r', 'a');
    await waitFor(g, 'the kana composition', async () => (await composition(g)) === 'まかはんにゃはら');
    await keys('space');
    await keys('shift+Left'); await keys('space');
    await pick(g, '摩');
    await waitFor(g, 'the clauses after 摩', async () => (await composition(g)).startsWith('摩か般若'));
    await keys('Right', 'Right', 'Right'); await keys('shift+Left'); await keys('space');
    await keys('Down');
    await pick(g, '摩か般若波');
    // The clause being converted comes with its own (thick) underline
    // through EditContext; a plain field does not tell it.
    const s = await L.stats(g);
    assert.equal(s.editContext, editContext);
    if (s.editContext) {
      assert.ok(s.clause && s.clause[0] >= 0 && s.clause[1] > 0,
        `no clause being converted: ${JSON.stringify(s.clause)}`);
    }

    // Mozc's candidate window: beside the input line, near the canvas's left.
    const box = await g.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left + window.screenX + (window.outerWidth - window.innerWidth),
               y: r.top + window.screenY + (window.outerHeight - window.innerHeight),
               scale: r.width / 474 };
    });
    const lineTop = box.y + 345 * box.scale, lineBottom = box.y + 375 * box.scale;
    const wins = otherWindows(pids);
    const near = wins.filter((w) => w.x >= box.x - 60 && w.x <= box.x + 474 * box.scale &&
      w.y <= lineBottom + 60 && w.y + w.h >= lineTop - 60);
    console.log(`candidate window(s) at the line ${Math.round(lineTop)}..${Math.round(lineBottom)}: ${JSON.stringify(near)}`);
    if (process.env.SUMIBARA_SHOTS) {
      execFileSync('import', ['-window', 'root', `${process.env.SUMIBARA_SHOTS}/mozc-clause${browser === 'chromium' ? '' : `-${browser}`}${query ? '-input' : ''}.png`]);
    }
    assert.ok(near.length > 0, `no candidate window at the line (${lineTop}..${lineBottom}): ${JSON.stringify(wins)}`);

    await keys('Right'); await keys('space');
    await pick(g, '摩か般若波羅', true);
    await keys('Return');  // confirms: the input method's key, not the game's
    await waitFor(g, 'the confirmed line', async () => (await composition(g)) === '');
    await L.settle(g);
    const after = await L.canvas(g);
    let changed = 0;
    for (let y = 0; y < 345; ++y) for (let x = 0; x < 474; ++x) {
      if (x >= CLOCK[0] && x < CLOCK[2] && y >= CLOCK[1] && y < CLOCK[3]) continue;
      const i = 4 * (y * 474 + x);
      if (before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2]) ++changed;
    }
    assert.equal(changed, 0, 'the confirming Enter judged the line');
    await keys('Return');  // submits
    let d;
    for (let i = 0; i < 20; ++i) {
      d = L.diff(await L.canvas(g), L.readPpm(`${refDir}/round.ppm`), [CLOCK, LINE]);
      if (d.count === 0) break;
      await L.sleep(150);
    }
    assert.equal(d.count, 0, `not judged right: ${d.first.join('; ')}`);

    // A press in the middle of the next line's composition: the browser's
    // window confirms the composition itself, as typed, before the page
    // hears of the press. What was typed lands in the line: the line's ink
    // (the game's own drawing of its text) stays.
    const ink = async () => {
      const c = await L.canvas(g);
      let n = 0;
      for (let y = LINE[1]; y < LINE[3]; ++y) for (let x = LINE[0]; x < LINE[2]; ++x) if (c[4 * (y * 474 + x)] < 128) ++n;
      return n;
    };
    await L.settle(g);
    const empty = await ink();
    xdo('key', '--delay', '90', ...'kannjizaibosatu');
    await waitFor(g, 'the next line\'s composition', async () => (await composition(g)) === 'かんじざいぼさつ');
    await L.settle(g);
    const composing = await ink();
    await strayClicks();
    await waitFor(g, 'the composition confirmed by the press', async () => (await composition(g)) === '');
    await L.settle(g);
    const landed = await ink();
    console.log(`ink in the line: ${empty} empty, ${composing} composing, ${landed} after the presses`);
    assert.ok(composing > empty + 300 && landed > empty + (composing - empty) / 2,
      `the composition did not land in the line: ink ${empty} empty, ${composing} composing, ${landed} after`);
  } finally {
    await env.close();
  }
});
