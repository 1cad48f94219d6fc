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

// Unicode keys into the field, then Enter.
async function typeLine(g, text) {
  await g.page.keyboard.type(text);
  await L.key(g, 'Enter');
}

// A composition then its commit; an Enter pressed while it is open belongs
// to it, and the commit alone judges nothing: only the next Enter.
async function composeLine(g, text) {
  const before = await L.canvas(g);
  await E.startComposition(g, text);
  await L.settle(g);
  assert.equal((await L.stats(g)).composition, text);
  await L.expectFrame(g, 'composing', [E.CLOCK]);  // drawn in the game's own line
  await L.key(g, 'Enter');
  await L.settle(g);
  assert.equal(L.changed(before, await L.canvas(g), [E.CLOCK, E.LINE]), 0, 'the line was judged while composing');
  await E.endComposition(g, text);
  await L.settle(g);
  assert.equal((await L.stats(g)).composition, '');
  assert.equal(L.changed(before, await L.canvas(g), [E.CLOCK, E.LINE]), 0, 'the commit alone judged the line');
  await L.key(g, 'Enter');
}

test('Firefox: a whole game to the ranking through the page\'s field, kept over a reload', async () => {
  const ctx = await env.browser.createBrowserContext();
  // Closed whatever the outcome: a failed test's page must not sound on
  // into the next one's sink.
  try {
    const g = await L.openGame(env, { context: ctx });
    assert.equal((await L.stats(g)).editContext, false, 'the page took EditContext, which Firefox lacks');
    await E.wholeGame(g, {
      firstLine: composeLine,
      typeLine: async (gg, t) => { await E.fieldFocused(gg); await typeLine(gg, t); },
      typeName: typeLine,
      reload: (gg) => gg.page.reload(),
    });
    assert.ok(!g.log.some((t) => t.startsWith('pageerror')), g.log.join('\n'));
  } finally {
    await ctx.close();
  }
});

test('Firefox: the music and the effects reach the sound server', async () => {
  const ctx = await env.browser.createBrowserContext();
  try {
    const g = await L.openGame(env, { context: ctx });
    const quiet = await sinkPeak(server, 300);  // before any key: the context is suspended
    await E.soundPlays(g, typeLine);
    const heard = await sinkPeak(server);
    assert.ok(heard.samples > 1000, `the sink's monitor gave ${heard.samples} samples`);
    assert.ok(heard.peak > 0.01 && heard.peak > 4 * quiet.peak,
      `nothing reached the sink: peak ${heard.peak} (${quiet.peak} before the first key)`);
  } finally {
    await ctx.close();
  }
});

// The page's margin, its guide and each of its buttons pressed with the
// mouse mid-round.
test('Firefox: a press anywhere on the page mid-round loses no line; keys that missed the field judge none', async () => {
  const ctx = await env.browser.createBrowserContext();
  try {
    const g = await L.openGame(env, { context: ctx });
    await E.strayPressesLoseNoLine(g, E.strays);
  } finally {
    await ctx.close();
  }
});
