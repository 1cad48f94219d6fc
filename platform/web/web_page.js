// The page's half of the browser backend (web_backend.cpp): the canvas at a
// whole-number scale, keys as the game's key codes, focus, the input
// method's composition (EditContext on the canvas where the browser has it,
// else a focused <input> that carries it), and the queue of events the
// program's loop waits on. Nothing runs while no event comes and no timer
// is due: there is no animation frame loop.
Module.sumibaraPage = (function () {
  'use strict';
  var canvas = document.getElementById('screen');
  var g = canvas.getContext('2d', { alpha: false });
  var image = null, image32 = null;
  var queue = [], wake = null, wakeTimer = 0;
  var textOn = false, boxRect = [0, 0, 0, 0], clauseRect = [0, 0, 0, 0];
  var composing = false, cancelling = false;
  var input = null, edit = null;
  var useEditContext = typeof window.EditContext === 'function' &&
      !/[?&]editcontext=0/.test(location.search);
  var frameTimes = [];  // the last few frames' times, for the benchmark
  var stats = { frames: 0, lastFrameAt: 0, firstFrameAt: 0, boxes: 0, focusBox: false,
                composition: '', editContext: useEditContext, events: 0,
                firstFrameAfter: function (t) {
                  for (var i = 0; i < frameTimes.length; ++i) if (frameTimes[i] >= t) return frameTimes[i];
                  return NaN;
                } };

  function push(kind, n, text) {
    queue.push({ k: kind, n: n || [], t: text || '' });
    stats.events++;
    if (wake) { var w = wake; wake = null; clearTimeout(wakeTimer); w(); }
  }

  // ---- scale: the largest whole number of device pixels a game pixel
  // that fits the window, never below one.
  var clientW = 474, clientH = 375;
  function fit() {
    var dpr = window.devicePixelRatio || 1;
    var room = document.getElementById('stage') || document.body;
    var availW = Math.max(1, window.innerWidth - 16) * dpr;
    var availH = Math.max(1, window.innerHeight - (room.offsetTop || 0) - 48) * dpr;
    var k = Math.max(1, Math.floor(Math.min(availW / clientW, availH / clientH)));
    canvas.style.width = (clientW * k / dpr) + 'px';
    canvas.style.height = (clientH * k / dpr) + 'px';
    stats.scale = k;
    placeInput();
  }
  window.addEventListener('resize', fit);

  // ---- keys
  var named = { Enter: 13, NumpadEnter: 13, ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37,
    ArrowRight: 39, Home: 36, End: 35, Backspace: 8, Delete: 46, Insert: 45, Tab: 9,
    Escape: 27, Space: 32, PageUp: 33, PageDown: 34, ShiftLeft: 16, ShiftRight: 16,
    ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18 };
  function vkOf(e) {
    var c = e.code || '';
    if (named[c]) return named[c];
    var m = /^Key([A-Z])$/.exec(c);
    if (m) return m[1].charCodeAt(0);
    m = /^Digit([0-9])$/.exec(c);
    if (m) return m[1].charCodeAt(0);
    m = /^F([0-9]+)$/.exec(c);
    if (m && +m[1] >= 1 && +m[1] <= 12) return 111 + (+m[1]);
    if (e.key === 'Enter') return 13;
    return 0;
  }
  function onKeyDown(e) {
    if (Module.sumibaraAudio) Module.sumibaraAudio.resume();
    // Every key of a composition, the confirming Enter included, is the
    // input method's (Chromium reports them as 229 "Process").
    if (e.isComposing || e.keyCode === 229 || e.key === 'Process' || composing) return;
    var vk = vkOf(e);
    if (!vk) return;
    var mods = (e.ctrlKey ? 1 : 0) | (e.shiftKey ? 2 : 0);
    // A paste arrives as the paste event, with the clipboard's text.
    if ((e.ctrlKey && vk === 86) || (e.shiftKey && vk === 45)) return;
    // Printable keys go on to the text element too, as typed text.
    var printable = textOn && e.key && e.key.length === 1 && !e.ctrlKey && !e.altKey;
    var copyKey = e.ctrlKey && (vk === 67 || vk === 88);
    if (copyKey) copied = null;  // what this key copies, if anything, comes next
    if (!printable && !copyKey) e.preventDefault();
    push(1, [vk, mods, e.repeat ? 1 : 0]);
  }
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('paste', function (e) {
    if (!textOn) return;
    var t = (e.clipboardData && e.clipboardData.getData('text/plain')) || '';
    e.preventDefault();
    if (t) push(6, [], t);
  }, true);
  // ---- the mouse: the left button in client pixels (the scale taken
  // out). A drag goes on outside the canvas, with coordinates outside the
  // client area; a move still queued takes the newer place.
  var dragging = false;
  function clientAt(e) {
    var r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * clientW / r.width),
            Math.floor((e.clientY - r.top) * clientH / r.height)];
  }
  canvas.addEventListener('mousedown', function (e) {
    if (Module.sumibaraAudio) Module.sumibaraAudio.resume();
    focusTarget();
    e.preventDefault();
    if (e.button !== 0) return;
    var p = clientAt(e);
    dragging = true;
    push(8, [p[0], p[1], (e.ctrlKey ? 1 : 0) | (e.shiftKey ? 2 : 0), Math.max(1, e.detail || 1)]);
  });
  window.addEventListener('mousemove', function (e) {
    if (!dragging && e.target !== canvas) return;
    var p = clientAt(e), last = queue[queue.length - 1];
    if (last && last.k === 9) { last.n = p; return; }
    push(9, p);
  }, true);
  window.addEventListener('mouseup', function (e) {
    if (e.button !== 0 || !dragging) return;
    dragging = false;
    push(10, clientAt(e));
  }, true);
  // Copies: the game's text goes to the clipboard by the copy or cut event
  // that Ctrl+C / Ctrl+X bring (the loop has handled the key by then), or
  // else through the clipboard API.
  var copied = null;
  function onCopy(e) {
    if (!textOn || copied === null || !e.clipboardData) return;
    e.clipboardData.setData('text/plain', copied);
    e.preventDefault();
    copied = null;
  }
  document.addEventListener('copy', onCopy, true);
  document.addEventListener('cut', onCopy, true);

  // ---- focus: the page's focus is the window's activation.
  var active = false;
  function activate() { if (!active) { active = true; push(4); } }
  function deactivate() { if (active) { active = false; push(5); } }
  window.addEventListener('focus', function () { activate(); focusTarget(); });
  window.addEventListener('blur', deactivate);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) deactivate();
  });

  function focusTarget() {
    var want = textOn && !useEditContext ? input : canvas;
    if (document.activeElement !== want) want.focus({ preventScroll: true });
  }

  // ---- composition
  function chars(s) { return Array.from(s).length; }
  function commit(text) {
    composing = false;
    stats.composition = '';
    if (text && !cancelling) push(2, [], text);
  }
  function compose(text, caretUnits, clauseStart, clauseLength) {
    if (cancelling) return;
    composing = text.length > 0;
    stats.composition = text;
    stats.clause = [clauseStart, clauseLength];
    var caret = caretUnits < 0 ? -1 : chars(text.slice(0, caretUnits));
    push(3, [caret, clauseStart, clauseLength], text);
  }

  // Fallback: a transparent <input> over the line carries the composition;
  // it is emptied after every commit, the game's box keeps the text.
  function makeInput() {
    input = document.createElement('input');
    input.id = 'ime';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('aria-label', '入力');
    input.style.cssText = 'position:absolute;opacity:0;border:0;padding:0;margin:0;' +
        'background:transparent;color:transparent;caret-color:transparent;outline:none;';
    (canvas.parentNode || document.body).appendChild(input);
    input.addEventListener('compositionstart', function () { composing = true; });
    // The field's own caret is only up to date once it has changed: the
    // update puts the caret at the end, the input event that follows where
    // the input method has it.
    input.addEventListener('compositionupdate', function (e) { compose(e.data || '', -1, -1, 0); });
    input.addEventListener('compositionend', function (e) {
      commit(e.data || '');
      input.value = '';
    });
    input.addEventListener('input', function (e) {
      if (e.isComposing || composing) {
        if (composing && input.selectionStart != null) compose(input.value, input.selectionStart, -1, 0);
        return;
      }
      if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') {
        commit(e.data || input.value);
      }
      input.value = '';
    });
  }

  // EditContext on the canvas: its text is only the composition (emptied
  // after every commit); the clause being converted comes with its format.
  var clause = [-1, 0];
  function makeEditContext() {
    edit = new EditContext();
    edit.addEventListener('compositionstart', function () { composing = true; clause = [-1, 0]; });
    edit.addEventListener('textupdate', function (e) {
      if (!composing) { commit(edit.text); clearEdit(); return; }
      compose(edit.text, e.selectionStart, clause[0], clause[1]);
    });
    edit.addEventListener('textformatupdate', function (e) {
      var formats = e.getTextFormats ? e.getTextFormats() : [];
      clause = [-1, 0];
      formats.forEach(function (f) {
        var thick = f.underlineThickness === 'thick' || f.underlineThickness === 'Thick';
        if (thick) {
          clause = [chars(edit.text.slice(0, f.rangeStart)),
                    chars(edit.text.slice(f.rangeStart, f.rangeEnd))];
        }
      });
      if (composing) compose(edit.text, edit.selectionStart, clause[0], clause[1]);
    });
    edit.addEventListener('compositionend', function () {
      var t = edit.text;
      clearEdit();
      commit(t);
    });
    edit.addEventListener('characterboundsupdate', function (e) {
      var r = toPage(clauseRect), rects = [];
      for (var i = e.rangeStart; i < e.rangeEnd; ++i) rects.push(new DOMRect(r.x, r.y, r.w, r.h));
      edit.updateCharacterBounds(e.rangeStart, rects);
    });
  }
  function clearEdit() {
    if (!edit) return;
    edit.updateText(0, edit.text.length, '');
    edit.updateSelection(0, 0);
  }

  function toPage(rc) {
    var r = canvas.getBoundingClientRect();
    var sx = r.width / clientW, sy = r.height / clientH;
    return { x: r.left + rc[0] * sx, y: r.top + rc[1] * sy,
             w: Math.max(1, (rc[2] - rc[0]) * sx), h: Math.max(1, (rc[3] - rc[1]) * sy) };
  }
  function placeInput() {
    var p = toPage(clauseRect);
    if (input) {
      var c = canvas.getBoundingClientRect();
      input.style.left = (p.x - c.left + canvas.offsetLeft) + 'px';
      input.style.top = (p.y - c.top + canvas.offsetTop) + 'px';
      input.style.width = Math.max(2, p.w) + 'px';
      input.style.height = p.h + 'px';
      input.style.fontSize = Math.max(8, p.h * 0.8) + 'px';
    }
    if (edit) {
      var b = toPage(boxRect);
      edit.updateControlBounds(new DOMRect(b.x, b.y, b.w, b.h));
      edit.updateSelectionBounds(new DOMRect(p.x, p.y, p.w, p.h));
    }
  }

  if (useEditContext) makeEditContext(); else makeInput();

  return {
    stats: stats,
    wait: function (deadline) {
      if (queue.length) return Promise.resolve();
      // stats.waiting: the loop has handled all it had (no file operation
      // of its own is under way), for the tests.
      stats.waiting = true;
      return new Promise(function (resolve) {
        var done = function () { stats.waiting = false; resolve(); };
        wake = done;
        if (deadline >= 0) {
          wakeTimer = setTimeout(function () {
            if (wake === done) { wake = null; done(); }
          }, Math.max(0, Math.ceil(deadline - performance.now())));
        }
      });
    },
    popEvent: function (ints, text, cap) {
      var e = queue.shift();
      if (!e) return 0;
      for (var i = 0; i < 4; ++i) HEAP32[(ints >> 2) + i] = e.n[i] | 0;
      stringToUTF8(e.t, text, cap);
      return e.k;
    },
    openWindow: function (w, h) {
      clientW = w; clientH = h;
      canvas.width = w; canvas.height = h;
      image = g.createImageData(w, h);
      image32 = new Uint32Array(image.data.buffer);
      fit();
      focusTarget();
      if (document.hasFocus()) activate();
    },
    present: function (pixels, w, h, top, bottom) {
      if (!image || w !== clientW || h !== clientH) return;
      // Colour values are 0x00BBGGRR: in memory R, G, B, then an opaque alpha.
      var src = HEAPU32.subarray((pixels >> 2) + top * w, (pixels >> 2) + bottom * w);
      for (var i = 0, o = top * w; i < src.length; ++i) image32[o + i] = src[i] | 0xFF000000;
      g.putImageData(image, 0, 0, 0, top, w, bottom - top);
      stats.frames++;
      stats.lastFrameAt = performance.now();
      if (stats.frames === 1) stats.firstFrameAt = stats.lastFrameAt;
      frameTimes.push(stats.lastFrameAt);
      if (frameTimes.length > 8) frameTimes.shift();
    },
    // The rest of the font is in the file system (web_rest.js).
    restOfFont: function () { push(11); },
    tellState: function (boxes, focusBox) { stats.boxes = boxes; stats.focusBox = !!focusBox; },
    textInput: function (on, l, t, r, b) {
      textOn = !!on;
      boxRect = [l, t, r, b];
      clauseRect = [l, t, r, b];
      if (edit) canvas.editContext = textOn ? edit : null;
      placeInput();
      focusTarget();
    },
    setClipboard: function (text) {
      copied = text;
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).catch(function () {});
    },
    textPointer: function (on) { canvas.style.cursor = on ? 'text' : ''; },
    placeCandidates: function (l, t, r, b) {
      clauseRect = [l, t, r, b];
      placeInput();
    },
    // The box that held the composition is gone: the input method drops it,
    // and whatever it still sends for it is not typed anywhere.
    cancelComposition: function () {
      cancelling = true;
      composing = false;
      stats.composition = '';
      if (edit) {
        canvas.editContext = null;
        clearEdit();
        if (textOn) canvas.editContext = edit;
      }
      if (input) {
        input.blur();
        input.value = '';
        if (textOn) input.focus({ preventScroll: true });
      }
      cancelling = false;
    },
  };
})();
