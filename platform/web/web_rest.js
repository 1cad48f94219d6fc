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
  // late picture to be drawn waits for it); a fetch that failed is tried
  // again, while the loader says so on the page.
  function pictures() {
    if (!picturesPlaced) {
      picturesPlaced = file('late.bin').then(function (bytes) {
        var size = Module._sumibara_late_pictures_size();
        if (bytes.length !== size) throw new Error('late.bin: ' + bytes.length + ' bytes, not ' + size);
        HEAPU8.set(bytes, Module._sumibara_late_pictures());
        return 1;
      });
      picturesPlaced.catch(function () { picturesPlaced = null; });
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
