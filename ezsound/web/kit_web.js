// The sound kit's WebAudio half (see kit_web.cpp). Volumes are hundredths of
// a decibel of attenuation (0 full, -10000 silent), pans -10000..10000.
// The context starts suspended until the player's first key (the page
// resumes it); until then the game runs and its sounds are silent.
Module.sumibaraAudio = (function () {
  'use strict';
  var ctx = null, master = null, player = null, analyser = null;
  var masterVolume = 0;
  var playerGain = 1;  // the page's mute and volume, after the game's own
  var slots = [];
  var stream = null;
  var log = [];  // operations that start sound, for the page's tests

  function clampVolume(v) { return Math.max(-10000, Math.min(0, v | 0)); }
  function gainOf(v) { return v <= -10000 ? 0 : Math.pow(10, v / 2000); }

  // PCM WAV (8 or 16 bits, any channel count) into an AudioBuffer; null when
  // the file is not one.
  function decodeWav(bytes) {
    var dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    function tag(at) { return String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]); }
    if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
    var fmt = null, data = null;
    for (var at = 12; at + 8 <= bytes.length;) {
      var id = tag(at), size = dv.getUint32(at + 4, true), body = at + 8;
      if (body + size > bytes.length) size = bytes.length - body;
      if (id === 'fmt ' && size >= 16) {
        fmt = { format: dv.getUint16(body, true), channels: dv.getUint16(body + 2, true),
                rate: dv.getUint32(body + 4, true), bits: dv.getUint16(body + 14, true) };
      } else if (id === 'data') {
        data = { at: body, size: size };
      }
      at = body + size + (size & 1);
    }
    if (!fmt || !data || fmt.format !== 1 || fmt.channels < 1 || fmt.channels > 8 ||
        fmt.rate < 4000 || fmt.rate > 192000 || (fmt.bits !== 8 && fmt.bits !== 16)) return null;
    var step = fmt.channels * fmt.bits / 8;
    var frames = Math.floor(data.size / step);
    if (frames < 1) return null;
    var buf = ctx.createBuffer(fmt.channels, frames, fmt.rate);
    for (var c = 0; c < fmt.channels; ++c) {
      var out = buf.getChannelData(c);
      var p = data.at + c * fmt.bits / 8;
      if (fmt.bits === 16) {
        for (var i = 0; i < frames; ++i, p += step) out[i] = dv.getInt16(p, true) / 32768;
      } else {
        for (var j = 0; j < frames; ++j, p += step) out[j] = (bytes[p] - 128) / 128;
      }
    }
    return buf;
  }

  function makeVoice(buffer) {
    var rate = buffer ? buffer.sampleRate : 44100;
    return { buffer: buffer, volume: 0, pan: 0, frequency: rate, nativeRate: rate, playing: false, paused: false, loop: false,
             offset: 0, startedAt: 0, node: null, gain: null, panner: null };
  }

  // Seconds into the buffer that the voice has reached.
  function position(v) {
    if (!v.playing || v.paused || !v.node || !v.buffer) return v.offset;
    var p = v.offset + (ctx.currentTime - v.startedAt) * v.frequency / v.nativeRate;
    var d = v.buffer.duration;
    if (v.loop) return p % d;
    return Math.min(p, d);
  }

  function disconnect(v) {
    if (!v.node) return;
    v.node.onended = null;
    try { v.node.stop(); } catch (e) { /* never started */ }
    v.node.disconnect();
    v.gain.disconnect();
    v.panner.disconnect();
    v.node = v.gain = v.panner = null;
  }

  function update(v) {
    if (!v.node) return;
    v.gain.gain.value = gainOf(v.volume);
    v.panner.pan.value = v.pan / 10000;
    v.node.playbackRate.value = v.frequency / v.nativeRate;
  }

  function start(v, what) {
    disconnect(v);
    if (!v.buffer) return;  // still decoding: it starts when decoded
    var node = ctx.createBufferSource();
    node.buffer = v.buffer;
    node.loop = v.loop;
    v.gain = ctx.createGain();
    v.panner = ctx.createStereoPanner();
    node.connect(v.gain).connect(v.panner).connect(master);
    v.node = node;
    update(v);
    v.startedAt = ctx.currentTime;
    node.onended = function () {
      if (v.node === node) { v.playing = false; v.offset = 0; disconnect(v); }
    };
    node.start(0, v.offset);
    log.push({ op: what, name: v.name, at: performance.now() });
  }

  function voice(slot) {
    return ctx && slot >= 0 && slot < slots.length && slots[slot] ? slots[slot] : null;
  }

  var ops = {
    Init: function (rate, count) {
      if (ctx) return 1;
      var C = window.AudioContext || window.webkitAudioContext;
      if (!C) return 0;
      try { ctx = new C(); } catch (e) { return 0; }
      master = ctx.createGain();
      master.gain.value = gainOf(masterVolume);
      player = ctx.createGain();
      player.gain.value = playerGain;
      master.connect(player);
      analyser = ctx.createAnalyser();
      analyser.fftSize = 2048;
      player.connect(analyser);
      player.connect(ctx.destination);
      slots = new Array(Math.max(0, Math.min(64, count | 0))).fill(null);
      return 1;
    },
    Release: function () {
      if (!ctx) return 0;
      slots.forEach(function (v) { if (v) disconnect(v); });
      if (stream) disconnect(stream);
      slots = []; stream = null;
      ctx.close(); ctx = null; master = player = analyser = null;
      return 1;
    },
    DeleteWave: function (slot) {
      var v = voice(slot); if (!v) return 0;
      disconnect(v); slots[slot] = null; return 1;
    },
    DeleteWaveAll: function () {
      if (!ctx) return 0;
      for (var i = 0; i < slots.length; ++i) if (slots[i]) { disconnect(slots[i]); slots[i] = null; }
      return 1;
    },
    CloseStream: function () {
      if (!ctx || !stream) return 0;
      disconnect(stream); stream = null; return 1;
    },
    Play: function (slot, loop) {
      var v = voice(slot); if (!v) return 0;
      if (!v.paused) v.offset = 0;
      v.paused = false; v.loop = loop !== 0; v.playing = true;
      start(v, 'Play ' + slot);
      return 1;
    },
    Pause: function (slot) {
      var v = voice(slot); if (!v || !v.playing) return 0;
      v.offset = position(v); v.paused = true; disconnect(v); return 1;
    },
    Stop: function (slot) {
      var v = voice(slot); if (!v) return 0;
      disconnect(v); v.playing = v.paused = false; v.offset = 0; return 1;
    },
    PlayStream: function (loop) {
      if (!ctx || !stream) return 0;
      if (!stream.paused) stream.offset = 0;
      stream.paused = false; stream.loop = loop !== 0; stream.playing = true;
      start(stream, 'PlayStream');
      return 1;
    },
    PauseStream: function () {
      if (!ctx || !stream || !stream.playing || stream.paused) return 0;
      stream.offset = position(stream); stream.paused = true; disconnect(stream); return 1;
    },
    StopStream: function () {
      if (!ctx || !stream) return 0;
      disconnect(stream); stream.playing = stream.paused = false; stream.offset = 0; return 1;
    },
    GetPan: function (slot) { var v = voice(slot); return v ? v.pan : 0; },
    SetPan: function (slot, pan) {
      var v = voice(slot); if (!v) return 0;
      v.pan = Math.max(-10000, Math.min(10000, pan | 0)); update(v); return 1;
    },
    GetFrequency: function (slot) { var v = voice(slot); return v ? v.frequency : 0; },
    SetFrequency: function (slot, hz) {
      var v = voice(slot); if (!v) return 0;
      if (v.playing && !v.paused) { v.offset = position(v); v.startedAt = ctx.currentTime; }
      v.frequency = hz === 0 ? v.nativeRate : Math.max(100, Math.min(200000, hz));
      update(v); return 1;
    },
    GetVolume: function (slot) { var v = voice(slot); return v ? v.volume : 0; },
    SetVolume: function (slot, volume) {
      var v = voice(slot); if (!v) return 0;
      v.volume = clampVolume(volume); update(v); return 1;
    },
    GetDSoundVol: function () { return ctx ? masterVolume : 0; },
    SetDSoundVol: function (volume) {
      if (!ctx) return 0;
      masterVolume = clampVolume(volume); master.gain.value = gainOf(masterVolume); return 1;
    },
    GetTimePos: function (slot) { var v = voice(slot); return v ? Math.floor(position(v) * 1000) : 0; },
    SetTimePos: function (slot, ms) {
      var v = voice(slot); if (!v || ms < 0) return 0;
      if (!v.buffer || ms / 1000 >= v.buffer.duration) return 0;
      v.offset = ms / 1000;
      if (v.playing && !v.paused) start(v, 'Seek ' + slot);
      return 1;
    },
    GetWaveTime: function (slot) { var v = voice(slot); return v && v.buffer ? Math.floor(v.buffer.duration * 1000) : 0; },
    SetGlobalFocus: function () { return ctx ? 1 : 0; },
  };

  return {
    call: function (op, a, b) { return ops[op] ? ops[op](a, b) | 0 : 0; },
    load: function (op, slot, name, bytes) {
      if (!ctx) return 0;
      if (op === 'OpenStream' && stream) return 0;
      if (op === 'LoadWave' && (slot < 0 || slot >= slots.length)) return 0;
      if (/\.opus$/.test(name) && op === 'LoadWave') {
        return ctx.decodeAudioData(bytes.buffer).then(function (decoded) {
          if (!ctx) return 0;
          var e = makeVoice(decoded);
          e.name = name;
          if (slots[slot]) disconnect(slots[slot]);
          slots[slot] = e;
          return 1;
        }, function () { return 0; });
      }
      if (/\.opus$/.test(name)) {
        var s = makeVoice(null);
        s.name = name;
        stream = s;
        ctx.decodeAudioData(bytes.buffer).then(function (decoded) {
          if (stream !== s) return;
          s.buffer = decoded;
          s.frequency = s.nativeRate = decoded.sampleRate;
          if (s.playing && !s.paused) start(s, 'PlayStream');
        }, function () { s.refused = true; });
        return 1;
      }
      var buf = null;
      try { buf = decodeWav(bytes); } catch (e) { buf = null; }
      if (!buf) return 0;
      var v = makeVoice(buf);
      v.name = name;
      if (op === 'OpenStream') { stream = v; return 1; }
      if (slots[slot]) disconnect(slots[slot]);
      slots[slot] = v;
      return 1;
    },
    // For the page: the player's volume, 0 (muted) to 1, over whatever the
    // game sets.
    setPlayerVolume: function (v) {
      playerGain = Math.max(0, Math.min(1, +v || 0));
      if (player) player.gain.value = playerGain;
    },
    // A sound still to come (kit_web.cpp): its voice now, its buffer once the
    // page has fetched and decoded it. A looped sound asked to play meanwhile
    // starts then; an effect asked once is not played late.
    later: function (op, slot, name) {
      if (!ctx || !Module.sumibaraRest) return 0;
      if (op === 'OpenStream' && stream) return 0;
      if (op === 'LoadWave' && (slot < 0 || slot >= slots.length)) return 0;
      var v = makeVoice(null);
      v.name = name;
      if (op === 'OpenStream') stream = v;
      else { if (slots[slot]) disconnect(slots[slot]); slots[slot] = v; }
      var isStream = op === 'OpenStream';
      Module.sumibaraRest.file('music/' + name.replace(/^.*\//, '')).then(function (bytes) {
        if (!ctx) return null;
        return ctx.decodeAudioData(bytes.slice().buffer);
      }).then(function (decoded) {
        if (!decoded || (isStream ? stream !== v : slots[slot] !== v)) return;
        if (v.frequency === v.nativeRate) v.frequency = decoded.sampleRate;
        v.buffer = decoded;
        v.nativeRate = decoded.sampleRate;
        if (v.playing && !v.paused && (isStream || v.loop)) start(v, isStream ? 'PlayStream' : 'Play ' + slot);
        else if (!v.loop) v.playing = false;
      }, function () { v.refused = true; });
      return 1;
    },
    // For the page: the context waits for a key before it runs.
    resume: function () { if (ctx && ctx.state === 'suspended') ctx.resume(); },
    // For tests: what played, and what is sounding now.
    log: log,
    state: function () {
      return {
        context: ctx ? ctx.state : 'none',
        time: ctx ? ctx.currentTime : 0,
        stream: stream ? { name: stream.name, playing: stream.playing && !stream.paused,
                           loop: stream.loop, decoded: !!stream.buffer,
                           duration: stream.buffer ? stream.buffer.duration : 0,
                           frames: stream.buffer ? stream.buffer.length : 0,
                           rate: stream.buffer ? stream.buffer.sampleRate : 0,
                           sounding: !!stream.node, position: position(stream) } : null,
        slots: slots.map(function (v) { return v ? { name: v.name, playing: v.playing && !v.paused } : null; }),
      };
    },
    level: function () {
      if (!analyser) return 0;
      var a = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(a);
      var peak = 0;
      for (var i = 0; i < a.length; ++i) peak = Math.max(peak, Math.abs(a[i]));
      return peak;
    },
  };
})();
