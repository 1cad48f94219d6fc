// What the page loads behind the title, put where the program finds it: the
// pictures the title does not draw into the program's buffer for them, the
// rest of the font into the file system (and the loop told), the sounds to
// the sound kit when it asks. The page's loader (loader.js) fetches the
// files, in the order they are needed, once the title is drawn.
Module.sumibaraRest = (function () {
  'use strict';
  var loader = window.sumibaraLoader;
  var picturesPlaced = null;

  function file(name) {
    if (!loader) return Promise.reject(new Error('no loader'));
    return loader.file(name);
  }
  // Resolves to 1 once the pictures are in the program's memory (the first
  // late picture to be drawn waits for it). A fetch that failed is tried
  // again every few seconds, the loader's bar saying so, until it comes.
  // Pictures of another build (the host updated while the page was open)
  // never fit: the player is asked to reload.
  function pictures() {
    if (!picturesPlaced) {
      picturesPlaced = new Promise(function (resolve) {
        (function attempt() {
          file('late.bin').then(function (bytes) {
            if (bytes.length !== Module._sumibara_late_pictures_size()) {
              if (window.sumibaraNotice) {
                window.sumibaraNotice('ゲームが更新されました。ページを再読み込みしてください。\n' +
                    'The game was updated on the server: reload the page.', true);
              }
              return;
            }
            HEAPU8.set(bytes, Module._sumibara_late_pictures());
            resolve(1);
          }, function () { setTimeout(attempt, 3000); });
        })();
      });
    }
    return picturesPlaced;
  }
  function font(bytes) {
    try { FS.mkdir('/fonts'); } catch (e) { /* there already */ }
    FS.writeFile('/fonts/ipam-rest.ttf', bytes);
    Module.sumibaraPage.restOfFont();
  }
  if (loader) {
    loader.onRest(function (name, bytes) {
      if (name === 'late.bin') pictures();
      else if (name === 'fonts/ipam-rest.ttf') font(bytes);
    });
  }
  return { file: file, pictures: pictures };
})();
