// The browser build in headless Firefox ESR (puppeteer-core over WebDriver
// BiDi): no EditContext there, so the text goes through the page's hidden
// <input>: the first line as a composition (its events as an input method
// sends them to the field), the others as Unicode key presses. A whole game
// to the ranking kept over a reload, and the sound heard at a private
// PulseAudio's null sink (Firefox keeps its AudioContext suspended without
// a sound server). Presses of the real mouse on the page mid-round, before a
// line and during its composition, lose no line.
//   SUMIBARA_WEB_DIR=build-web/web SUMIBARA_WEB_REF=DIR node --test firefox.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, chownSync, mkdirSync, mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import * as L from './lib.mjs';
import * as E from './engines.mjs';

// A sound server of the test's own: PulseAudio with one null sink, whose
// monitor the test records; run as an ordinary user (it will not run as
// root), its socket open to the browser.
const soundUser = 'sumibara-audio';
let pulse = null, work = null, env;

async function startPulse() {
  work = mkdtempSync(`${tmpdir()}/sumibara-pulse-`);
  mkdirSync(`${work}/home`);
  mkdirSync(`${work}/run`, { mode: 0o700 });
  const asUser = [];
  if (process.getuid() === 0) {
    try { execFileSync('id', [soundUser], { stdio: 'ignore' }); } catch {
      execFileSync('useradd', ['--system', '--no-create-home', '--shell', '/bin/sh', soundUser]);
    }
    const uid = Number(execFileSync('id', ['-u', soundUser], { encoding: 'utf8' }));
    for (const d of [work, `${work}/home`, `${work}/run`]) chownSync(d, uid, -1);
    chmodSync(work, 0o755);
    asUser.push('runuser', '-u', soundUser, '--');
  }
  const socket = `${work}/socket`;
  const argv = [...asUser, 'env', '-i', `PATH=${process.env.PATH}`, `HOME=${work}/home`,
    `XDG_RUNTIME_DIR=${work}/run`, 'pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
    '--use-pid-file=no', '--disallow-exit', '--disable-shm=yes', '--log-target=stderr',
    '-L', 'module-null-sink sink_name=tap rate=44100 channels=2',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`];
  pulse = spawn(argv[0], argv.slice(1), { stdio: ['ignore', 'ignore', 'ignore'] });
  for (let i = 0; i < 100 && !existsSync(socket); ++i) await L.sleep(50);
  assert.ok(existsSync(socket), 'PulseAudio did not start');
  return `unix:${socket}`;
}

// The loudest sample at the null sink over a moment: what the browser
// actually sent to the sound server.
async function sinkPeak(server, ms = 600) {
  const rec = spawn('parec', ['--raw', '--format=s16le', '--channels=1', '--rate=8000',
    '--device=tap.monitor'], { env: { ...process.env, PULSE_SERVER: server } });
  let peak = 0, samples = 0;
  rec.stdout.on('data', (c) => {
    for (let i = 0; i + 1 < c.length; i += 2) { peak = Math.max(peak, Math.abs(c.readInt16LE(i))); ++samples; }
  });
  await L.sleep(ms);
  rec.kill();
  return { peak: peak / 32768, samples };
}

let server;
before(async () => {
  server = await startPulse();
  env = await L.start(process.env.SUMIBARA_WEB_DIR, { browser: 'firefox',
    env: { ...process.env, PULSE_SERVER: server } });
});
after(async () => {
  if (env) await env.close();
  if (pulse) pulse.kill();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The hidden <input> has the keyboard while a line is open.
async function fieldFocused(g) {
  const id = await g.page.evaluate(() => document.activeElement && document.activeElement.id);
  assert.equal(id, 'ime', 'the page\'s field does not have the focus');
}

// Unicode keys into the field, then Enter.
async function typeLine(g, text) {
  await g.page.keyboard.type(text);
  await L.key(g, 'Enter');
}

// A composition opened in the field as Firefox delivers one (the field
// must have the keyboard), and its commit.
async function startComposition(g, text) {
  await fieldFocused(g);
  await g.page.evaluate((t) => {
    const el = document.activeElement;
    el.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
    el.value = t;
    el.dispatchEvent(new CompositionEvent('compositionupdate', { data: t }));
    el.dispatchEvent(new InputEvent('input', { data: t, isComposing: true, inputType: 'insertCompositionText' }));
  }, text);
}
async function endComposition(g, text) {
  await g.page.evaluate((t) => {
    const el = document.getElementById('ime');
    el.dispatchEvent(new InputEvent('input', { data: t, isComposing: true, inputType: 'insertCompositionText' }));
    el.dispatchEvent(new CompositionEvent('compositionend', { data: t }));
  }, text);
}

// A composition then its commit; an Enter pressed while it is open belongs
// to it, and the commit alone judges nothing: only the next Enter.
async function composeLine(g, text) {
  const before = await L.canvas(g);
  await startComposition(g, text);
  await L.settle(g);
  assert.equal((await L.stats(g)).composition, text);
  await L.expectFrame(g, 'composing', [E.CLOCK]);  // drawn in the game's own line
  await L.key(g, 'Enter');
  await L.settle(g);
  assert.equal(L.changed(before, await L.canvas(g), [E.CLOCK, E.LINE]), 0, 'the line was judged while composing');
  await endComposition(g, text);
  await L.settle(g);
  assert.equal((await L.stats(g)).composition, '');
  assert.equal(L.changed(before, await L.canvas(g), [E.CLOCK, E.LINE]), 0, 'the commit alone judged the line');
  await L.key(g, 'Enter');
}

test('Firefox: a whole game to the ranking through the page\'s field, kept over a reload', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  assert.equal((await L.stats(g)).editContext, false, 'the page took EditContext, which Firefox lacks');
  await E.wholeGame(g, {
    firstLine: composeLine,
    typeLine: async (gg, t) => { await fieldFocused(gg); await typeLine(gg, t); },
    typeName: typeLine,
    reload: (gg) => gg.page.reload(),
  });
  assert.ok(!g.log.some((t) => t.startsWith('pageerror')), g.log.join('\n'));
  await ctx.close();
});

test('Firefox: the music and the effects reach the sound server', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  const quiet = await sinkPeak(server, 300);  // before any key: the context is suspended
  await E.soundPlays(g, typeLine);
  const heard = await sinkPeak(server);
  assert.ok(heard.samples > 1000, `the sink's monitor gave ${heard.samples} samples`);
  assert.ok(heard.peak > 0.01 && heard.peak > 4 * quiet.peak,
    `nothing reached the sink: peak ${heard.peak} (${quiet.peak} before the first key)`);
  await ctx.close();
});

// The input method's Enter while composing, its commit, then the Enter
// that submits the line.
async function finishLine(g, text) {
  await L.key(g, 'Enter');
  await endComposition(g, text);
  await L.key(g, 'Enter');
}

// The page's margin, its guide and each of its buttons pressed with the
// mouse mid-round, before a line and while one is being composed; then the
// line through the field: judged right, the field keeping the keyboard.
test('Firefox: a press anywhere on the page mid-round loses no line; keys that missed the field judge none', async () => {
  const ctx = await env.browser.createBrowserContext();
  const g = await L.openGame(env, { context: ctx });
  await L.settle(g);
  await L.key(g, 'Enter', 4);
  await L.settle(g);
  let n = 0;
  for (const [where, press, midComposition = true] of E.strays) {
    for (const when of midComposition ? ['before the line', 'while composing'] : ['before the line']) {
      const line = E.lines[n++ % E.lines.length];
      const m = await E.mark(g);
      if (when === 'before the line') {
        await press(g);
        await L.settle(g, 60);
      }
      await startComposition(g, line);
      if (when === 'while composing') {
        // A real input method's composition ends when its field loses the
        // keyboard, even for a moment: the field must never lose it.
        await g.page.evaluate(() => {
          window.fieldLeft = 0;
          document.getElementById('ime').addEventListener('blur', () => ++window.fieldLeft);
        });
        await press(g);
        await L.settle(g, 60);
        assert.equal((await L.stats(g)).composition, line, `${where} ${when}: the composition went away`);
        assert.equal(await g.page.evaluate(() => window.fieldLeft), 0, `${where} ${when}: the field lost the keyboard`);
      }
      await finishLine(g, line);
      await L.settle(g, 60);
      assert.deepEqual(await E.judged(g, m), [E.RIGHT], `${where} ${when}: the line was not judged right`);
      await fieldFocused(g);
    }
  }
  // Keys that missed the field: their Enters, and the next one, judge
  // nothing; the line typed again is judged right.
  const m = await E.mark(g);
  await E.keysPastTheGame(g);
  await L.settle(g, 60);
  await L.key(g, 'Enter');
  await L.settle(g, 60);
  assert.deepEqual(await E.judged(g, m), [], 'an Enter judged a line the game never saw typed');
  await startComposition(g, E.lines[n]);
  await finishLine(g, E.lines[n]);
  await L.settle(g, 60);
  assert.deepEqual(await E.judged(g, m), [E.RIGHT]);
  await ctx.close();
});
