// The page around the game: checks what the game needs before loading it
// (WebAssembly, storage) and says plainly what is missing; the ranking file
// taken out and put back.
(function () {
  'use strict';
  var notice = document.getElementById('notice');
  var status = document.getElementById('status');
  function tell(text, isError) {
    notice.textContent = text;
    notice.className = isError ? 'error' : '';
    notice.style.display = 'block';
  }
  window.sumibaraNotice = tell;

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    tell('このブラウザでは WebAssembly が使えないため、ゲームを起動できません。\n' +
         'This browser cannot run WebAssembly, so the game cannot start. ' +
         'Use a current Chrome, Edge, Firefox or Safari, with WebAssembly enabled.', true);
    return;
  }
  if (location.protocol === 'file:') {
    tell('このページはファイルから直接開けません。Web サーバーから開いてください。\n' +
         'This page cannot run from a file: serve the folder over HTTP (see README).', true);
    return;
  }

  // Storage: the ranking lives in IndexedDB. The game plays without it, but
  // the player is told first that results cannot be kept.
  function checkStorage() {
    return new Promise(function (resolve) {
      var req;
      try { req = window.indexedDB && indexedDB.open('sumibara', 1); } catch (e) { req = null; }
      if (!req) { resolve(false); return; }
      req.onupgradeneeded = function () { req.result.createObjectStore('files'); };
      req.onsuccess = function () { req.result.close(); resolve(true); };
      req.onerror = function () { resolve(false); };
      req.onblocked = function () { resolve(true); };
    });
  }

  window.Module = {
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    onAbort: function (what) {
      tell('ゲームが異常終了しました。ページを再読み込みしてください。\nThe game stopped: ' + what, true);
    },
  };

  checkStorage().then(function (ok) {
    if (!ok) {
      tell('このブラウザではデータを保存できません (IndexedDB が使えません)。ランキングは記録されません。\n' +
           'This browser refuses storage (IndexedDB): the game plays, but results cannot be kept. ' +
           'Private windows and blocked site data do this.', false);
    }
    window.sumibaraLoader.start(window.Module);
  });

  function store() { return window.Module && Module.sumibaraStore; }
  document.getElementById('save-ranking').addEventListener('click', function () {
    if (!store()) return;
    store().get('ranking.dat').then(function (v) {
      if (v === undefined) { status.textContent = 'まだランキングがありません。'; return; }
      var url = URL.createObjectURL(new Blob([v], { type: 'application/octet-stream' }));
      var a = document.createElement('a');
      a.href = url; a.download = 'ranking.dat';
      document.body.appendChild(a); a.click(); a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
      status.textContent = '';
    }, function (e) { status.textContent = '読み出せませんでした: ' + e; });
  });
  var fileInput = document.getElementById('ranking-file');
  document.getElementById('load-ranking').addEventListener('click', function () { fileInput.click(); });
  fileInput.addEventListener('change', function () {
    var f = fileInput.files && fileInput.files[0];
    fileInput.value = '';
    if (!f || !store()) return;
    if (f.size > 16 * 1024 * 1024) { status.textContent = 'ファイルが大きすぎます。'; return; }
    f.arrayBuffer().then(function (buf) {
      var st = store();
      // Under the game's own lock on the file, so that no save of a tab
      // meets it half way.
      return st.lock('ranking.dat', true, 5000).then(function (id) {
        if (id < 0) { status.textContent = '保存できませんでした: ' + (id === -3 ? 'busy' : st.lastError); return; }
        return st.put('ranking.dat', new Uint8Array(buf)).then(
          function () { st.unlock(id); status.textContent = 'ranking.dat を読み込みました。次にランキングを開くと表示されます。'; },
          function (e) { st.unlock(id); status.textContent = '保存できませんでした: ' + e; });
      });
    });
  });
})();
