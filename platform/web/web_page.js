// The page's half of the browser backend (web_backend.cpp): the game's frame
// shown as large as the window allows (a whole-number scale of device
// pixels where that fills the window, else nearest-neighbour to the next
// whole factor and a smooth step down), keys as the game's key codes, focus
// kept on the game whatever on the page was clicked, the input method's
// composition (EditContext on the canvas where the browser has it, else a
// focused <input> that carries it), and the queue of events the program's
// loop waits on. Nothing runs while no event comes and no timer is due:
// there is no animation frame loop.
Module.sumibaraPage = (function () {
  'use strict';
  var canvas = document.getElementById('screen');
  // The game's frame at one pixel a game pixel; the visible canvas holds it
  // magnified `mag` times, nearest-neighbour.
  var frame = document.createElement('canvas');
  frame.width = 474; frame.height = 375;
  var g = frame.getContext('2d', { alpha: false });
  var shown = canvas.getContext('2d', { alpha: false });
  var mag = 1;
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

  // ---- scale. s device pixels a game pixel fit the room the window leaves
  // under the page's bar. A whole number k of them is used when it loses
  // little of that room (each game pixel a k x k square, the canvas's own
  // pixels magnified by the browser unsmoothed); otherwise the frame is
  // drawn at the next whole factor above s and the browser smooths it down
  // to s: sharp edges, no uneven pixel widths.
  var clientW = 474, clientH = 375;
  var WHOLE_ENOUGH = 0.94;
  function room() {
    var holder = document.getElementById('holder') || canvas;
    var bar = document.getElementById('bar');
    var top = holder.getBoundingClientRect().top + (window.scrollY || 0);
    var below = bar ? bar.offsetHeight + 8 : 0;
    return { w: Math.max(1, document.documentElement.clientWidth - 16),
             h: Math.max(1, window.innerHeight - top - below - 4) };
  }
  function fit() {
    var dpr = window.devicePixelRatio || 1;
    var r = room();
    var s = Math.min(r.w * dpr / clientW, r.h * dpr / clientH);
    var k = Math.floor(s), sharp = s > 1 && k < s * WHOLE_ENOUGH;
    var devW, devH, want;
    if (sharp) {
      devW = Math.floor(clientW * s); devH = Math.floor(clientH * s);
      want = Math.ceil(s);
    } else {
      k = Math.max(1, k);
      devW = clientW * k; devH = clientH * k;
      want = 1;
    }
    canvas.style.width = (devW / dpr) + 'px';
    canvas.style.height = (devH / dpr) + 'px';
    canvas.style.imageRendering = sharp ? 'auto' : '';
    stats.scale = sharp ? devH / clientH : k;
    stats.sharp = sharp;
    stats.fitFor = window.innerWidth + 'x' + window.innerHeight + '@' + dpr;
    if (want !== mag || canvas.width !== clientW * want || canvas.height !== clientH * want) {
      mag = want;
      canvas.width = clientW * mag; canvas.height = clientH * mag;
      show(0, clientH);
    }
    placeInput();
  }
  // Rows [top, bottom) of the frame onto the visible canvas.
  function show(top, bottom) {
    if (bottom <= top) return;
    if (mag === 1) {
      shown.drawImage(frame, 0, top, clientW, bottom - top, 0, top, clientW, bottom - top);
      return;
    }
    shown.imageSmoothingEnabled = false;
    shown.drawImage(frame, 0, top, clientW, bottom - top, 0, top * mag, clientW * mag,
                    (bottom - top) * mag);
  }
  window.addEventListener('resize', fit);
  // A window moved to a screen of another density changes devicePixelRatio
  // without a resize: the query for the present ratio tells when it stops
  // matching, and a new one is made for the new ratio. The page holds the
  // query: one held only by its own listener may be collected, silently.
  var densityQuery = null;
  (function followDensity() {
    if (!window.matchMedia) return;
    var q = densityQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var once = function () {
      if (q.removeEventListener) q.removeEventListener('change', once); else q.removeListener(once);
      fit();
      followDensity();
    };
    if (q.addEventListener) q.addEventListener('change', once); else q.addListener(once);
  })();
  // Chromium tells a new ratio surely as a new size of the canvas in device
  // pixels; a refit that changes nothing stops there.
  if (typeof ResizeObserver === 'function') {
    try {
      new ResizeObserver(function () {
        if (stats.fitFor !== window.innerWidth + 'x' + window.innerHeight + '@' + (window.devicePixelRatio || 1)) fit();
      }).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) { /* the resolution query alone */ }
  }
  document.addEventListener('fullscreenchange', fit);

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
    if (isTextField(e.target)) return;  // a text field of the page's own
    // Every key of a composition, the confirming Enter included, is the
    // input method's (Chromium reports them as 229 "Process").
    if (e.isComposing || e.keyCode === 229 || e.key === 'Process' || composing) {
      unseen = false;
      return;
    }
    var vk = vkOf(e);
    if (!vk || e.code === 'F11') return;  // F11: the browser's full screen
    // A key that found the game without the keyboard went past the input
    // method: what it typed never reached the line. The game takes the
    // keyboard back, and no Enter judges that line until it has seen text.
    if (textOn && !hasKeyboard()) {
      focusTarget();
      if (vk === 13 || (e.key && e.key.length === 1 && !e.ctrlKey && !e.altKey)) {
        unseen = true;
        e.preventDefault();
        if (vk === 13) return;
      }
    } else if (textOn && vk === 13 && unseen) {
      e.preventDefault();
      return;
    }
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

  function target() { return textOn && !useEditContext ? input : canvas; }
  function focusTarget() {
    var want = target();
    if (document.activeElement !== want) want.focus({ preventScroll: true });
  }
  function hasKeyboard() { return document.activeElement === target(); }

  // The page's own text fields keep the keyboard; nothing else of the page
  // ever takes it from the game. A press on the margin, the guide or a
  // button keeps the focus where it is (the button's click still comes),
  // so the input method stays with the game. (Chromium's, Firefox's and
  // WebKit's windows themselves confirm a composition under way on any
  // press, as typed: its text still reaches the line.)
  var unseen = false;  // typing went past the line since it last had text
  function isTextField(el) {
    if (!el || el === input) return false;
    if (el.isContentEditable || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') return true;
    return el.tagName === 'INPUT' &&
        /^(text|search|email|number|password|url|tel)$/i.test(el.type || 'text');
  }
  document.addEventListener('mousedown', function (e) {
    if (e.target === canvas || isTextField(e.target)) return;
    e.preventDefault();
  }, true);
  // Focus that left for the page itself (a script, a control the press did
  // not keep from it) comes back at once.
  document.addEventListener('focusout', function (e) {
    if (e.target !== canvas && e.target !== input) return;
    setTimeout(function () {
      var here = document.activeElement;
      if (!document.hasFocus() || isTextField(here)) return;
      if (here !== target()) focusTarget();
    }, 0);
  }, true);
  document.addEventListener('focusin', function (e) {
    if (e.target === canvas || e.target === input || isTextField(e.target)) return;
    setTimeout(focusTarget, 0);
  }, true);

  // ---- composition
  function chars(s) { return Array.from(s).length; }
  function commit(text) {
    composing = false;
    if (text) unseen = false;
    stats.composition = '';
    if (text && !cancelling) push(2, [], text);
  }
  function compose(text, caretUnits, clauseStart, clauseLength) {
    if (cancelling) return;
    composing = text.length > 0;
    if (composing) unseen = false;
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
    // The game's frame as drawn, one pixel a game pixel (for the tests).
    frame: frame,
    // For the page's own controls: the keyboard back to the game.
    focusGame: focusTarget,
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
      frame.width = w; frame.height = h;
      canvas.width = w * mag; canvas.height = h * mag;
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
      show(top, bottom);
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
      unseen = false;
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
