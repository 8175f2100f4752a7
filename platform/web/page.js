// The page around the game: the canvas at a whole scale, the full screen, the status line, the
// console, and the browser's timers that the game's waits sleep on.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var frame = document.getElementById('frame');
  var status = document.getElementById('status');
  var details = document.getElementById('details');
  var again = document.getElementById('again');
  var fullscreen = document.getElementById('fullscreen');
  var FrameLog = 8192;
  var KeyLog = 64;
  var channel = new MessageChannel();

  var page = {
    refreshMs: 1000 / 60,
    context: null,
    image: null,
    pendingWake: null,
    wakeOnKey: false,
    yielding: false,
    timer: 0,
    // What the page learns as the game runs; the tests and the benchmark read it.
    frameTimes: new Float64Array(FrameLog),
    frameCount: 0,
    firstPresentAt: 0,
    firstShownAt: 0,
    keys: [],
    output: [],
    diagnostics: [],
    endedTitle: '',
    exitCode: null,

    openCanvas: function (rgba, width, height) {
      if (!canvas) return false;
      page.context = canvas.getContext('2d', { alpha: false });
      if (!page.context) return false;
      // A view of the game's picture in its own memory, made once: presenting copies nothing else.
      page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      setStatus('');
      return true;
    },
    putFrame: function () {
      page.context.putImageData(page.image, 0, 0);
      if (!page.firstPresentAt) {
        page.firstPresentAt = performance.now();
        requestAnimationFrame(function () { page.firstShownAt = performance.now(); });
      }
    },
    frameStarted: function () {
      page.frameTimes[page.frameCount % FrameLog] = performance.now();
      page.frameCount++;
    },
    keyPushed: function (code, scan, accepted) {
      if (page.keys.length === KeyLog) page.keys.shift();
      page.keys.push({ code: code, scan: scan, accepted: accepted !== 0 });
    },

    sleep: function (ms, wakeOnKey, wakeUp) {
      page.pendingWake = wakeUp;
      page.wakeOnKey = wakeOnKey !== 0;
      page.timer = setTimeout(resume, ms);
    },
    yieldOnce: function (wakeUp) {
      page.pendingWake = wakeUp;
      page.yielding = true;
      channel.port2.postMessage(0);
    },
    // Called while the game is inside a key handler: the game goes on once the handler returned.
    wake: function () {
      if (page.pendingWake && page.wakeOnKey) channel.port2.postMessage(0);
    },

    toggleFullscreen: toggleFullscreen,
    showEnded: function (title) {
      page.endedTitle = title;
      setStatus(title);
    },
    ended: function (exitCode) {
      page.exitCode = exitCode;
      setStatus('The game has ended with exit code ' + exitCode + '.');
      var lines = page.output.concat(page.diagnostics);
      if (exitCode !== 0 && lines.length) {
        details.textContent = lines.join('\n');
        details.hidden = false;
      }
      again.hidden = false;
    }
  };

  function resume() {
    clearTimeout(page.timer);
    page.timer = 0;
    page.yielding = false;
    var wakeUp = page.pendingWake;
    page.pendingWake = null;
    if (wakeUp) wakeUp();
  }
  channel.port1.onmessage = function () {
    if (page.pendingWake && (page.yielding || page.wakeOnKey)) resume();
  };

  function setStatus(text) {
    status.textContent = text;
  }

  // The largest whole scale of device pixels that fits; black around.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === frame;
    var width = full ? window.screen.width : frame.clientWidth;
    var height = full ? window.screen.height : window.innerHeight - document.getElementById('below').offsetHeight;
    var scale = Math.max(1, Math.floor(Math.min(width * ratio / 640, height * ratio / 480)));
    canvas.style.width = 640 * scale / ratio + 'px';
    canvas.style.height = 480 * scale / ratio + 'px';
  }

  function toggleFullscreen() {
    var request = document.fullscreenElement ? document.exitFullscreen() : frame.requestFullscreen();
    if (request && request.catch) request.catch(function () { setStatus('The browser refused the full screen.'); });
    canvas.focus();
  }

  // The display's refresh, from a few animation frames.
  function measureRefresh() {
    var times = [];
    function step(now) {
      times.push(now);
      if (times.length < 12) return requestAnimationFrame(step);
      var periods = [];
      for (var i = 2; i < times.length; i++) periods.push(times[i] - times[i - 1]);
      periods.sort(function (a, b) { return a - b; });
      var median = periods[periods.length >> 1];
      if (median >= 4 && median <= 50) page.refreshMs = median;
    }
    requestAnimationFrame(step);
  }

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', function () { fit(); canvas.focus(); });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  // The buttons act without taking the keys away from the game.
  fullscreen.addEventListener('mousedown', function (event) { event.preventDefault(); });
  fullscreen.addEventListener('click', toggleFullscreen);
  again.addEventListener('click', function () { location.reload(); });
  fit();
  canvas.focus();
  measureRefresh();
  setStatus('Loading\u2026');

  Module.ufoPage = page;
  Module.canvas = canvas;
  Module.print = function (text) {
    console.log(text);
    page.output.push(text.replace(/\r$/, ''));
  };
  Module.printErr = function (text) {
    console.error(text);
    page.diagnostics.push(text);
  };
  Module.onAbort = function (what) {
    setStatus('The game stopped unexpectedly: ' + what);
    again.hidden = false;
  };
})();
