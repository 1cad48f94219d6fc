// The page around the game: checks what the game needs before loading it
// (WebAssembly, storage) and says plainly what is missing; the ranking
// taken out and put back (an upload that is no ranking refused, the one it
// replaces kept), every kept record downloadable; the player's mute and
// volume, kept between visits; full screen.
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
      // Whatever version the database has: the game's store makes its own.
      try { req = window.indexedDB && indexedDB.open('sumibara'); } catch (e) { req = null; }
      if (!req) { resolve(false); return; }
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
    window.sumibaraLoader.start(window.Module, function () { applySound(); listRecords(); });
  });

  function store() { return window.Module && Module.sumibaraStore; }
  function backToGame() { if (window.Module && Module.sumibaraPage) Module.sumibaraPage.focusGame(); }
  function download(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url; a.download = name;
    document.body.appendChild(a); a.click(); a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }
  function saveRecord(name) {
    if (!store()) return;
    store().get(name).then(function (v) {
      if (v === undefined) {
        status.textContent = name === RANKING ? 'まだ記録がありません。' : name + ' はもうありません。';
        return;
      }
      download(name, v);
      status.textContent = '';
    }, function (e) { status.textContent = '読み出せませんでした: ' + e; });
  }
  var RANKING = 'ranking.dat', BEFORE_UPLOAD = 'ranking.dat.old';
  var records = document.getElementById('records');
  // Every record kept beside the ranking (the one an upload replaced, the
  // unreadable ones the game set aside), each a button that downloads it.
  function listRecords() {
    if (!store()) return Promise.resolve();
    return store().keys().then(function (names) {
      records.textContent = '';
      names = names.filter(function (n) { return n !== RANKING && n.indexOf(RANKING + '.') === 0; }).sort();
      if (!names.length) return;
      var label = document.createElement('span');
      label.textContent = '残してある記録:';
      records.appendChild(label);
      names.forEach(function (n) {
        var b = document.createElement('button');
        b.type = 'button';
        b.textContent = n + ' を書き出す';
        b.dataset.record = n;
        b.addEventListener('click', function () { saveRecord(n); backToGame(); });
        records.appendChild(b);
      });
    }, function () {});
  }
  window.addEventListener('focus', function () { listRecords(); });
  document.getElementById('save-ranking').addEventListener('click', function () {
    saveRecord(RANKING);
    backToGame();
  });

  // An upload replaces the ranking only when it is one, and only once the
  // ranking it replaces is kept as a record of its own.
  function upload(bytes) {
    var st = store();
    if (!st.isRanking(bytes)) {
      status.textContent = bytes.length ? 'このファイルは記録のファイルではありません。記録はそのままです。'
                                        : 'このファイルは空です。記録はそのままです。';
      return Promise.resolve(false);
    }
    // Under the game's own lock on the file, so that no save of a tab
    // meets it half way.
    return st.lock(RANKING, true, 5000).then(function (id) {
      if (id < 0) {
        status.textContent = '読み込めませんでした (' + (id === -3 ? '別のタブが保存中です' : st.lastError) +
            ')。記録はそのままです。';
        return false;
      }
      var kept = '';
      return st.get(RANKING).then(function (now) {
        if (now === undefined) return true;
        return st.keepAside(RANKING, BEFORE_UPLOAD, 16 * 1024 * 1024).then(function (n) {
          if (n <= 0) return false;
          kept = n === 1 ? BEFORE_UPLOAD : BEFORE_UPLOAD + '.' + n;
          return true;
        });
      }).then(function (keptOrNone) {
        if (!keptOrNone) {
          status.textContent = 'いまの記録を残せなかったため、読み込みませんでした: ' + st.lastError;
          return false;
        }
        return st.put(RANKING, bytes).then(function () {
          status.textContent = '記録を読み込みました。次にランキングを開くと表示されます。' +
              (kept ? 'それまでの記録は ' + kept + ' として残してあります。' : '');
          return true;
        });
      }).catch(function (e) {
        status.textContent = '読み込めませんでした: ' + e + '。記録はそのままです。';
        return false;
      }).then(function (done) { st.unlock(id); return listRecords().then(function () { return done; }); });
    });
  }
  window.sumibaraUpload = upload;  // for the tests, which hand it bytes directly
  var fileInput = document.getElementById('ranking-file');
  document.getElementById('load-ranking').addEventListener('click', function () { fileInput.click(); });
  fileInput.addEventListener('change', function () {
    var f = fileInput.files && fileInput.files[0];
    fileInput.value = '';
    backToGame();
    if (!f || !store()) return;
    if (f.size > 16 * 1024 * 1024) { status.textContent = 'このファイルは記録のファイルではありません (大きすぎます)。'; return; }
    f.arrayBuffer().then(function (buf) { return upload(new Uint8Array(buf)); });
  });

  // ---- sound: mute (the button or F8) and volume, kept in localStorage.
  // The volume is a slider of the page's own, which never takes the
  // keyboard (a press on it is a press on the page, kept from the focus).
  var muteButton = document.getElementById('mute'), volume = document.getElementById('volume');
  var level = document.getElementById('volume-level');
  function remembered(key, fallback) {
    try { var v = localStorage.getItem(key); return v === null ? fallback : v; } catch (e) { return fallback; }
  }
  function remember(key, value) { try { localStorage.setItem(key, value); } catch (e) { /* kept for this visit */ } }
  var muted = remembered('sumibara.muted', '0') === '1';
  var percent = Math.max(0, Math.min(100, Math.round(+remembered('sumibara.volume', '80')) || 0));
  function applySound() {
    level.style.width = percent + '%';
    volume.setAttribute('aria-valuenow', String(percent));
    muteButton.textContent = muted ? '音を出す (F8)' : '音を消す (F8)';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
    var v = percent / 100;
    if (window.Module && Module.sumibaraAudio) Module.sumibaraAudio.setPlayerVolume(muted ? 0 : v * v);
  }
  function toggleMute() {
    muted = !muted;
    remember('sumibara.muted', muted ? '1' : '0');
    applySound();
  }
  muteButton.addEventListener('click', function () { toggleMute(); backToGame(); });
  function volumeAt(e) {
    var r = volume.getBoundingClientRect();
    percent = Math.max(0, Math.min(100, Math.round(100 * (e.clientX - r.left) / Math.max(1, r.width))));
    applySound();
  }
  volume.addEventListener('pointerdown', function (e) {
    if (e.button !== 0) return;
    if (volume.setPointerCapture) volume.setPointerCapture(e.pointerId);
    volumeAt(e);
  });
  volume.addEventListener('pointermove', function (e) {
    if (volume.hasPointerCapture && volume.hasPointerCapture(e.pointerId)) volumeAt(e);
  });
  volume.addEventListener('pointerup', function () { remember('sumibara.volume', String(percent)); });
  // Before the game's own keys: F8 is the page's.
  window.addEventListener('keydown', function (e) {
    if (e.code !== 'F8' || e.repeat) return;
    e.preventDefault();
    e.stopPropagation();
    toggleMute();
  }, true);
  applySound();

  // ---- full screen: the whole page, as F11 makes it; the game refits.
  var fullButton = document.getElementById('fullscreen');
  fullButton.addEventListener('click', function () {
    var el = document.documentElement;
    var p = document.fullscreenElement ? document.exitFullscreen() :
        (el.requestFullscreen ? el.requestFullscreen({ navigationUI: 'hide' }) : null);
    if (p && p.catch) p.catch(function (e) { status.textContent = '全画面にできません: ' + e.message; });
    backToGame();
  });
})();
