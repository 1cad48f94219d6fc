// The page's storage for small files (files_web.cpp): IndexedDB database
// "sumibara", object store "files", a record a file name holding its bytes.
// Every failure is an answer (refused, or a write that did not happen),
// never an exception. Locks are Web Locks, shared by the page's tabs; where
// the page has none (a plain http address other than this machine's) they
// are leases kept in the database's store "locks", taken and given back in
// read-write transactions, which the browser runs one after another for
// all the page's tabs.
Module.sumibaraStore = (function () {
  'use strict';
  var dbPromise = null;
  function open() {
    if (dbPromise) return dbPromise;
    dbPromise = new Promise(function (resolve, reject) {
      var req;
      try { req = indexedDB.open('sumibara', 2); } catch (e) { reject(e); return; }
      req.onupgradeneeded = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains('files')) db.createObjectStore('files');
        if (!db.objectStoreNames.contains('locks')) db.createObjectStore('locks');
      };
      req.onsuccess = function () {
        var db = req.result;
        db.onversionchange = function () { db.close(); dbPromise = null; };
        resolve(db);
      };
      req.onerror = function () { reject(req.error); };
      req.onblocked = function () { reject(new Error('blocked')); };
    });
    dbPromise.catch(function () { dbPromise = null; });
    return dbPromise;
  }
  function get(name) {
    return open().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction('files', 'readonly');
        var req = tx.objectStore('files').get(name);
        tx.oncomplete = function () { resolve(req.result); };
        tx.onerror = tx.onabort = function () { reject(tx.error || req.error); };
      });
    });
  }
  function put(name, bytes) {
    return open().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction('files', 'readwrite', { durability: 'strict' });
        tx.objectStore('files').put(bytes, name);
        tx.oncomplete = function () { resolve(); };
        tx.onerror = tx.onabort = function () { reject(tx.error); };
      });
    });
  }
  // A record's bytes; null for a value that holds none (refused as a
  // desktop refuses what is not a regular file).
  function bytesOf(v) {
    if (v instanceof Uint8Array) return v;
    if (v instanceof ArrayBuffer) return new Uint8Array(v);
    return null;
  }
  function same(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  // Keeps name's bytes (at most max of them) under the first of base,
  // base.2 ... base.99 that is free or holds exactly them, all in one
  // transaction, so that no other tab's copy is ever overwritten. The
  // number of the copy, 0 when none was made.
  function keepAside(name, base, max) {
    return open().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction('files', 'readwrite', { durability: 'strict' });
        var files = tx.objectStore('files');
        var kept = 0;
        tx.oncomplete = function () { resolve(kept); };
        tx.onerror = tx.onabort = function () { reject(tx.error); };
        files.get(name).onsuccess = function (e) {
          var bytes = bytesOf(e.target.result);
          if (!bytes || bytes.length > max) return;
          (function next(n) {
            if (n > 99) return;
            var to = n === 1 ? base : base + '.' + n;
            files.get(to).onsuccess = function (f) {
              var there = f.target.result;
              if (there === undefined) {
                files.put(bytes.slice(), to).onsuccess = function () { kept = n; };
              } else if (bytesOf(there) && same(bytesOf(there), bytes)) {
                kept = n;
              } else {
                next(n + 1);
              }
            };
          })(1);
        };
      });
    });
  }
  // Every name in the store.
  function keys() {
    return open().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction('files', 'readonly');
        var req = tx.objectStore('files').getAllKeys();
        tx.oncomplete = function () { resolve(req.result.map(String)); };
        tx.onerror = tx.onabort = function () { reject(tx.error || req.error); };
      });
    });
  }

  // ---- leases, where the browser has no Web Locks. A lease that its tab
  // never gave back (the tab closed inside a save) runs out after LEASE_MS,
  // far longer than any save holds one.
  var LEASE_MS = 10000;
  var tabKey = Date.now().toString(36) + Math.random().toString(36).slice(2);
  // One read-write transaction on the name's lease record: change(holders,
  // now) edits the live holders and answers; the record is written back.
  function onLease(name, change) {
    return open().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction('locks', 'readwrite');
        var st = tx.objectStore('locks'), answer;
        st.get(name).onsuccess = function (e) {
          var now = Date.now(), was = (e.target.result && e.target.result.holders) || {};
          var live = {};
          Object.keys(was).forEach(function (k) { if (was[k].until > now) live[k] = was[k]; });
          answer = change(live, now);
          if (Object.keys(live).length) st.put({ holders: live }, name); else st.delete(name);
        };
        tx.oncomplete = function () { resolve(answer); };
        tx.onerror = tx.onabort = function () { reject(tx.error); };
      });
    });
  }
  function lease(name, exclusive, waitMs, id) {
    var key = tabKey + ':' + id, until = performance.now() + Math.max(0, waitMs);
    function attempt() {
      return onLease(name, function (live, now) {
        var ks = Object.keys(live);
        var free = exclusive ? ks.length === 0 : ks.every(function (k) { return !live[k].exclusive; });
        if (free) live[key] = { exclusive: exclusive, until: now + LEASE_MS };
        return free;
      }).then(function (held) {
        if (held) {
          locks[id] = function () {
            onLease(name, function (live) { delete live[key]; }).catch(function () {});
          };
          return id;
        }
        if (performance.now() >= until) return -3;
        // At once, without a timer: a tab behind another has its timers
        // held back by the second, its transactions not.
        return attempt();
      });
    }
    return attempt().catch(function (e) { api.lastError = String(e); return -2; });
  }

  var locks = {}, nextLock = 1;
  var api = {
    lastError: '',
    get: get,
    put: put,
    keys: keys,
    // True when bytes are a ranking file as the game writes one.
    isRanking: function (bytes) {
      if (!bytes || !bytes.length) return false;
      var p = _malloc(bytes.length);
      if (!p) return false;
      HEAPU8.set(bytes, p);
      var ok = _sumibara_is_ranking(p, bytes.length) === 1;
      _free(p);
      return ok;
    },
    // -1 missing, -2 refused, else the size; the first max bytes go to a
    // malloc'd block at *out, their count to *outLen.
    readInto: function (name, max, out, outLen) {
      return get(name).then(function (v) {
        if (v === undefined) return -1;
        var bytes = bytesOf(v);
        if (!bytes) return -2;
        var n = Math.min(bytes.length, max);
        var p = n > 0 ? _malloc(n) : 0;
        if (n > 0 && !p) return -2;
        if (n > 0) HEAPU8.set(bytes.subarray(0, n), p);
        if (out) HEAP32[out >> 2] = p;
        if (outLen) HEAP32[outLen >> 2] = n;
        return bytes.length;
      }, function (e) { api.lastError = String(e); return -2; });
    },
    write: function (name, bytes) {
      return put(name, bytes).then(function () { return 1; },
        function (e) { api.lastError = String(e); return 0; });
    },
    keepAside: function (name, base, max) {
      return keepAside(name, base, max).catch(function (e) { api.lastError = String(e); return 0; });
    },
    // The Web Lock named after the file, shared or exclusive, waited for at
    // most waitMs: its id until unlock(id), -3 when another holds it longer,
    // -2 when the browser refuses it. Without Web Locks (outside a secure
    // context), the lease of the same name in the database.
    lock: function (name, exclusive, waitMs) {
      var id = nextLock++;
      if (!navigator.locks || !navigator.locks.request) return lease(name, exclusive, waitMs, id);
      return new Promise(function (answer) {
        var opts = { mode: exclusive ? 'exclusive' : 'shared' }, timer = null;
        if (waitMs > 0) {
          var ctl = new AbortController();
          opts.signal = ctl.signal;
          timer = setTimeout(function () { ctl.abort(); }, waitMs);
        } else {
          opts.ifAvailable = true;
        }
        navigator.locks.request('sumibara:' + name, opts, function (held) {
          clearTimeout(timer);
          if (!held) { answer(-3); return; }
          return new Promise(function (release) { locks[id] = release; answer(id); });
        }).catch(function (e) {
          clearTimeout(timer);
          api.lastError = String(e);
          answer(e && e.name === 'AbortError' ? -3 : -2);
        });
      });
    },
    unlock: function (id) {
      var release = locks[id];
      delete locks[id];
      if (release) release();
    },
  };
  return api;
})();
