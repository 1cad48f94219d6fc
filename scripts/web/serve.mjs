// A static server for the browser build, on 127.0.0.1 only (another
// loopback address when asked): the right MIME
// types (application/wasm above all), the build's precompressed copies
// (NAME.br, NAME.gz) to a browser that takes them, else gzip made here, and
// caching by validation (ETag), as a plain static host does.
//   node serve.mjs DIR [PORT]     prints "http://127.0.0.1:PORT/"
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.css': 'text/css', '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json', '.opus': 'audio/ogg', '.ogg': 'audio/ogg',
  '.ttf': 'font/ttf', '.bin': 'application/octet-stream',
};

// The encodings the browser takes, best first, as their file suffixes.
function accepted(header) {
  const out = [];
  if (/\bbr\b/.test(header || '')) out.push(['br', '.br']);
  if (/\bgzip\b/.test(header || '')) out.push(['gzip', '.gz']);
  return out;
}

async function precompressed(file, encodings, mtimeMs) {
  for (const [name, suffix] of encodings) {
    try {
      const st = await stat(file + suffix);
      if (st.isFile() && st.mtimeMs >= mtimeMs) return { name, body: await readFile(file + suffix) };
    } catch { /* none of this encoding */ }
  }
  return null;
}

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  const zipped = new Map();  // path -> {mtime, body}
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      // Inside the folder only: a sibling whose name begins with the
      // folder's is outside it too.
      if (!file.startsWith(root + sep)) { res.writeHead(403).end(); return; }
      const st = await stat(file);
      const encodings = accepted(req.headers['accept-encoding']);
      const ready = await precompressed(file, encodings, st.mtimeMs);
      // Each encoding of a file is a representation of its own.
      const etag = `"${st.size}-${st.mtimeMs}${ready ? '-' + ready.name : ''}"`;
      const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache', ETag: etag, Vary: 'Accept-Encoding' };
      if (req.headers['if-none-match'] === etag) { res.writeHead(304, headers).end(); return; }
      let body = ready ? ready.body : await readFile(file);
      if (ready) {
        headers['Content-Encoding'] = ready.name;
      } else if (encodings.some(([e]) => e === 'gzip') && !/\.(png|opus|ogg)$/.test(file)) {
        let z = zipped.get(file);
        if (!z || z.mtime !== st.mtimeMs) {
          z = { mtime: st.mtimeMs, body: gzipSync(body, { level: 6 }) };
          zipped.set(file, z);
        }
        body = z.body;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(port, host, () => ok(server)));
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 0));
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
