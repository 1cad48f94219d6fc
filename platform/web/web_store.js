// The page's storage for small files (files_web.cpp): IndexedDB database
// "sumibara", object store "files", a record a file name holding its bytes.
// Every failure is an answer (refused, or a write that did not happen),
// never an exception. Locks are Web Locks, shared by the page's tabs.
Module.sumibaraStore = (function () {
  'use strict';
  var dbPromise = null;
  function open() {
    if (dbPromise) return dbPromise;
    dbPromise = new Promise(function (resolve, reject) {
      var req;
      try { req = indexedDB.open('sumibara', 1); } catch (e) { reject(e); return; }
      req.onupgradeneeded = function () { req.result.createObjectStore('files'); };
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
  var locks = {}, nextLock = 1;
  var api = {
    lastError: '',
    get: get,
    put: put,
    // -1 missing, -2 refused, else the size; the first max bytes go to a
    // malloc'd block at *out, their count to *outLen.
    readInto: function (name, max, out, outLen) {
      return get(name).then(function (v) {
        if (v === undefined) return -1;
        var bytes = v instanceof Uint8Array ? v : new Uint8Array(v);
        var n = Math.min(bytes.length, max);
        var p = n > 0 ? _malloc(n) : 0;
        if (n > 0 && !p) return -2;
        if (n > 0) HEAPU8.set(bytes.subarray(0, n), p);
        HEAP32[out >> 2] = p;
        HEAP32[outLen >> 2] = n;
        return bytes.length;
      }, function (e) { api.lastError = String(e); return -2; });
    },
    write: function (name, bytes) {
      return put(name, bytes).then(function () { return 1; },
        function (e) { api.lastError = String(e); return 0; });
    },
    // Holds the named lock until unlock(id); 0 when the browser has none
    // (the save goes on without, as on a desktop without lock files).
    lock: function (name) {
      if (!navigator.locks || !navigator.locks.request) return Promise.resolve(0);
      var id = nextLock++;
      return new Promise(function (granted) {
        navigator.locks.request('sumibara:' + name, function () {
          return new Promise(function (release) { locks[id] = release; granted(id); });
        }).catch(function () { granted(0); });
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
