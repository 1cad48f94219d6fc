// The last step of the browser build: the page's loader and service worker
// get the list of files and the version (a hash of every file's contents),
// and every file that compresses gets .gz and .br beside it, which a static
// host (or serve.mjs) sends to browsers that take them.
//   node stamp.mjs SOURCE_DIR WEB_DIR
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip as gzipCb } from 'node:zlib';

const [src, web] = process.argv.slice(2);
const size = (name) => statSync(join(web, name)).size;
// What the title needs, then the rest in the order the game needs it: the
// title's music, the effects, the pictures and the round's music, the rest
// of the font (kanji typed beyond the game's own), the other music.
const first = ['sumibara.wasm', 'sumibara.data', 'sumibara.js'];
const music = readdirSync(join(web, 'music')).filter((f) => f.endsWith('.opus')).sort();
const effects = ['CHIMES2', 'CHORD2', 'unmei2', 'GUNSHOT', 'TESTSND', 'dram'].map((n) => `music/${n}.opus`);
const ahead = ['music/gion5.opus', ...effects, 'late.bin', 'music/hannya3.opus', 'fonts/ipam-rest.ttf'];
const rest = [...ahead, ...music.map((f) => `music/${f}`).filter((f) => !ahead.includes(f))];
for (const f of [...first, ...rest]) {
  if (!existsSync(join(web, f))) throw new Error(`stamp: no ${f} in ${web}`);
}

// The page, its icon and the dictionary files it offers: kept for offline
// visits too.
const page = ['index.html', 'page.js', 'sumibara.png', 'sumibara-mozc.txt', 'sumibara-msime.txt'];
const loaderTemplate = readFileSync(join(src, 'loader.js'), 'utf8');
const swTemplate = readFileSync(join(src, 'sw.js'), 'utf8');
const hash = createHash('sha256');
for (const f of [...page, ...first, ...rest]) hash.update(f).update(readFileSync(join(web, f)));
hash.update(loaderTemplate).update(swTemplate);
const version = hash.digest('hex').slice(0, 16);

const manifest = { version, first: first.map((f) => [f, size(f)]), rest: rest.map((f) => [f, size(f)]) };
const put = (template, marker, value) => {
  if (!template.includes(marker)) throw new Error(`stamp: no ${marker} in a template`);
  return template.replace(marker, value);
};
writeFileSync(join(web, 'loader.js'),
  put(loaderTemplate, /\/\*@MANIFEST@\*\/ \{[^}]*\}/.exec(loaderTemplate)?.[0] ?? '/*@MANIFEST@*/',
    JSON.stringify(manifest)));
writeFileSync(join(web, 'sw.js'),
  put(put(swTemplate, '@VERSION@', version), '/*@FILES@*/ []',
    JSON.stringify([...page, 'loader.js', ...first, ...rest])));

// Opus is compressed already. Brotli at its best takes seconds per file:
// the files are compressed side by side, on the thread pool.
const brotli = promisify(brotliCompress), gzip = promisify(gzipCb);
await Promise.all(['index.html', 'page.js', 'loader.js', 'sw.js', ...first, 'late.bin', 'fonts/ipam-rest.ttf']
  .map(async (f) => {
    const body = readFileSync(join(web, f));
    writeFileSync(join(web, f + '.gz'), await gzip(body, { level: 9 }));
    writeFileSync(join(web, f + '.br'), await brotli(body, { params: {
      [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
      [constants.BROTLI_PARAM_LGWIN]: 24 } }));
  }));
console.log(`stamped ${web}: version ${version}`);
