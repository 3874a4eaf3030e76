// The browser backend's side in JavaScript, run before the program starts (linked with --pre-js).
//
// Saved data: the folder /data lives in IndexedDB (IDBFS). It is read back before main() runs, and
// written out after every commit of the settings store (WebStorage.cpp calls Module.quorlaStore.sync),
// when the page is hidden and before it unloads. A sync asked for while one runs follows it.
//
// Audio: Module.quorlaAudio plays what WebAudio.cpp asks for through Web Audio. Its context is made
// on the first press, tap or key (browsers refuse to start one earlier); music asked for before that
// starts then.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('quorla-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('quorla: saved data could not be read back (' + err + '); starting afresh');
    removeRunDependency('quorla-data');
  });
});

Module['quorlaStore'] = {
  busy: false,
  again: false,
  syncs: 0,
  sync: function () {
    var store = Module['quorlaStore'];
    if (store.busy) {
      store.again = true;
      return;
    }
    store.busy = true;
    FS.syncfs(false, function (err) {
      store.busy = false;
      store.syncs++;
      if (err) console.warn('quorla: saved data could not be written (' + err + ')');
      if (store.again) {
        store.again = false;
        store.sync();
      }
    });
  }
};

if (typeof window !== 'undefined') {
  var quorlaSaveNow = function () {
    if (typeof FS !== 'undefined' && FS.syncfs) Module['quorlaStore'].sync();
  };
  window.addEventListener('pagehide', quorlaSaveNow);
  window.addEventListener('beforeunload', quorlaSaveNow);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') quorlaSaveNow();
  });
}

Module['quorlaAudio'] = {
  enabled: true,
  ctx: null,
  sounds: {},   // path -> {buffer, waiting: [callbacks], failed}
  music: null,  // {path, loop, offset, paused, source, startedAt}
  effects: [],

  enable: function (on) { this.enabled = on; },

  // Made on the first gesture; before that nothing can sound.
  unlock: function () {
    var self = Module['quorlaAudio'];
    if (!self.enabled) return;
    if (!self.ctx) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        self.ctx = new Context();
      } catch (e) {
        console.warn('quorla: no audio (' + e + ')');
        self.enabled = false;
        return;
      }
      if (self.music && !self.music.paused) self.startMusic();
    }
    if (self.ctx.state === 'suspended') self.ctx.resume();
  },

  load: function (path, then) {
    var self = this;
    var s = self.sounds[path];
    if (s) {
      if (s.buffer) then(s.buffer);
      else if (!s.failed) s.waiting.push(then);
      return;
    }
    if (!self.ctx) return;  // read once there is a context to decode with
    s = self.sounds[path] = {buffer: null, waiting: [then], failed: false};
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      s.failed = true;
      console.warn('quorla: cannot read ' + path);
      return;
    }
    self.ctx.decodeAudioData(bytes.slice().buffer, function (buffer) {
      s.buffer = buffer;
      var waiting = s.waiting;
      s.waiting = [];
      waiting.forEach(function (f) { f(buffer); });
    }, function () {
      s.failed = true;
      s.waiting = [];
      console.warn('quorla: cannot decode ' + path);
    });
  },

  preload: function (path) { this.load(path, function () {}); },

  startMusic: function () {
    var self = this, m = self.music;
    if (!m || !self.ctx) return;
    self.load(m.path, function (buffer) {
      if (self.music !== m || m.paused || m.source) return;
      var source = self.ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = m.loop;
      source.connect(self.ctx.destination);
      var offset = buffer.duration > 0 ? m.offset % buffer.duration : 0;
      source.onended = function () {
        if (m.source === source && !m.loop) m.source = null;
      };
      source.start(0, offset);
      m.source = source;
      m.startedAt = self.ctx.currentTime - offset;
    });
  },

  stopSource: function (m) {
    if (m && m.source) {
      var source = m.source;
      m.source = null;
      try { source.stop(); } catch (e) {}
    }
  },

  playMusic: function (path, loop) {
    this.stopSource(this.music);
    this.music = {path: path, loop: loop, offset: 0, paused: false, source: null, startedAt: 0};
    this.startMusic();
  },

  pauseMusic: function () {
    var m = this.music;
    if (!m || m.paused) return;
    m.paused = true;
    if (m.source && this.ctx) m.offset = this.ctx.currentTime - m.startedAt;
    this.stopSource(m);
  },

  resumeMusic: function () {
    var m = this.music;
    if (!m || !m.paused) return;
    m.paused = false;
    this.startMusic();
  },

  stopMusic: function () {
    this.stopSource(this.music);
    this.music = null;
  },

  // An effect not decoded yet sounds only if it is ready soon: a late one would be out of place.
  playEffect: function (path) {
    var self = this;
    if (!self.ctx || self.ctx.state !== 'running') return;
    var asked = self.ctx.currentTime;
    self.load(path, function (buffer) {
      if (self.ctx.currentTime - asked > 0.25) return;
      var source = self.ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(self.ctx.destination);
      source.onended = function () {
        var i = self.effects.indexOf(source);
        if (i >= 0) self.effects.splice(i, 1);
      };
      self.effects.push(source);
      source.start();
    });
  },

  stopEffects: function () {
    var playing = this.effects;
    this.effects = [];
    playing.forEach(function (source) {
      try { source.stop(); } catch (e) {}
    });
  }
};

if (typeof window !== 'undefined') {
  ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, Module['quorlaAudio'].unlock, true);
  });
}
