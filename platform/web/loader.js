// The page's loader: fetches what the title needs first (the program, its
// file package with the font's first part), with a progress bar counted in
// bytes from the first paint; once the title is drawn, the rest (the title's
// music, the effects, the other pictures, the rest of the font, the other
// music) in the order they are needed, a thin bar under the game showing it.
// Then the service worker is registered, which keeps every file for a visit
// without the network. The build writes the file list below (stamp.mjs).
window.sumibaraLoader = (function () {
  'use strict';
  var manifest = /*@MANIFEST@*/ { version: '', first: [], rest: [] };
  var loaded = {};      // name -> bytes received so far
  var fetched = {};     // name -> promise of a Uint8Array
  var restListeners = [];
  var restStarted = false, restDone = false;
  var failed = null;
  var stats = { firstDoneAt: 0, restDoneAt: 0, bytes: 0, version: manifest.version, failed: '' };

  var box = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var text = document.getElementById('loading-text');
  var restBar = document.getElementById('rest-fill');

  function mb(n) { return (n / 1e6).toFixed(1); }
  function sum(list) {
    var have = 0, total = 0;
    list.forEach(function (f) { have += Math.min(loaded[f[0]] || 0, f[1]); total += f[1]; });
    return [have, total];
  }
  var drawPending = false;
  function draw() {
    drawPending = false;
    if (failed) return;
    var first = sum(manifest.first);
    if (fill) fill.style.width = (first[1] ? 100 * first[0] / first[1] : 0).toFixed(1) + '%';
    if (text && !stats.firstDoneAt) {
      text.textContent = '読み込み中 ' + mb(first[0]) + ' / ' + mb(first[1]) + ' MB';
    }
    if (restBar && restStarted) {
      var rest = sum(manifest.rest);
      restBar.parentNode.style.visibility = restDone ? 'hidden' : 'visible';
      restBar.style.width = (rest[1] ? 100 * rest[0] / rest[1] : 0).toFixed(1) + '%';
      restBar.parentNode.title = '音楽・絵・文字の残りを読み込み中 ' + mb(rest[0]) + ' / ' + mb(rest[1]) + ' MB';
    }
  }
  function redraw() {
    if (drawPending) return;
    drawPending = true;
    (window.requestAnimationFrame || setTimeout)(draw);
  }
  // A file of the first part that cannot be fetched stops the game: the
  // box says so. One of the rest is tried again (restFailed) while the game
  // plays on.
  function fail(name, why) {
    stats.failed = name + ': ' + why;
    if (stats.firstDoneAt) { restFailed(name, why); return; }
    failed = name;
    var say = name + ' を読み込めませんでした (' + why + ')。ネットワークを確かめて、ページを再読み込みしてください。\n' +
        'Could not load ' + name + ': check the network and reload the page.';
    if (text) text.textContent = say;
    if (box) box.className = 'failed';
  }
  function restFailed(name, why) {
    if (!restBar) return;
    restBar.parentNode.className = 'failed';
    restBar.parentNode.title = name + ' を読み込めません (' + why + ')。もう一度試しています。';
  }

  // The body of a response, counted as it arrives.
  function counted(name, response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    loaded[name] = 0;
    if (!response.body || typeof TransformStream !== 'function') {
      return response.arrayBuffer().then(function (b) {
        loaded[name] = b.byteLength; stats.bytes += b.byteLength; redraw();
        return new Response(b, { headers: response.headers });
      });
    }
    var body = response.body.pipeThrough(new TransformStream({
      transform: function (chunk, out) {
        loaded[name] += chunk.byteLength;
        stats.bytes += chunk.byteLength;
        redraw();
        out.enqueue(chunk);
      },
    }));
    return new Response(body, { headers: response.headers });
  }
  function request(name) { return fetch(name).then(function (r) { return counted(name, r); }); }
  function file(name) {
    if (!fetched[name]) {
      fetched[name] = request(name).then(function (r) { return r.arrayBuffer(); })
        .then(function (b) { return new Uint8Array(b); });
      fetched[name].catch(function (e) { delete fetched[name]; fail(name, e.message || e); });
    }
    return fetched[name];
  }

  // The first part starts at once, before the page's own checks (page.js
  // says what is missing when the game cannot run here): the code compiles
  // while it arrives.
  if (typeof WebAssembly !== 'object' || location.protocol === 'file:') {
    if (box) box.style.display = 'none';
    return { start: function () {}, file: file, stats: stats, onRest: function () {} };
  }
  var wasm = request('sumibara.wasm').then(function (r) {
    if (WebAssembly.compileStreaming && /application\/wasm/.test(r.headers.get('Content-Type') || '')) {
      return WebAssembly.compileStreaming(r);
    }
    return r.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
  });
  wasm.catch(function (e) { fail('sumibara.wasm', e.message || e); });
  var data = file('sumibara.data');
  var code = request('sumibara.js').then(function (r) { return r.text(); });
  code.catch(function (e) { fail('sumibara.js', e.message || e); });

  function startRest() {
    if (restStarted) return;
    restStarted = true;
    redraw();
    var next = 0;
    // One file at a time, in the order they are needed: they share the
    // line, and the first needed comes soonest.
    (function one() {
      if (next >= manifest.rest.length) {
        restDone = true;
        stats.restDoneAt = performance.now();
        redraw();
        keepForOffline();
        return;
      }
      var name = manifest.rest[next][0];
      file(name).then(function (bytes) {
        if (restBar) restBar.parentNode.className = '';
        restListeners.forEach(function (f) { f(name, bytes); });
        ++next;
        one();
      }, function () { setTimeout(one, 3000); });
    })();
  }

  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('service worker: ' + e);
    });
  }

  // Called by the page once it has checked what the game needs; ready runs
  // once the program's code has run (its kit and store are there).
  function start(Module, ready) {
    Module.instantiateWasm = function (imports, receive) {
      wasm.then(function (m) {
        return WebAssembly.instantiate(m, imports).then(function (instance) { receive(instance, m); });
      }).catch(function (e) { fail('sumibara.wasm', e.message || e); });
      return {};
    };
    Promise.all([data, code]).then(function (got) {
      Module.getPreloadedPackage = function () { return got[0].buffer; };
      var s = document.createElement('script');
      s.text = got[1];
      document.body.appendChild(s);
      if (ready) ready();
      // The title is drawn in the program's first frame.
      (function watch() {
        var page = Module.sumibaraPage;
        if (page && page.stats.frames > 0) {
          stats.firstDoneAt = performance.now();
          if (box) box.style.display = 'none';
          startRest();
          return;
        }
        setTimeout(watch, 20);
      })();
    }, function () { /* told on the page */ });
  }

  return {
    start: start,
    file: file,
    stats: stats,
    onRest: function (f) { restListeners.push(f); },
  };
})();
