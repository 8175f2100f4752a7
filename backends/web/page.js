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
    context: null,
    image: null,
    pendingWake: null,
    wakeOnKey: false,
    yielding: false,
    wakeOnFrame: false,
    framePending: false,
    timer: 0,
    // What the page learns as the game runs; the tests and the benchmark read it.
    frameTimes: new Float64Array(FrameLog),
    frameCount: 0,
    presentTimes: new Float64Array(FrameLog),
    presentCount: 0,
    firstPresentAt: 0,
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
      page.presentTimes[page.presentCount % FrameLog] = performance.now();
      page.presentCount++;
      // Presents happen inside the display's frames: the browser paints right after.
      if (!page.firstPresentAt) page.firstPresentAt = performance.now();
    },
    frameStarted: function () {
      page.frameTimes[page.frameCount % FrameLog] = performance.now();
      page.frameCount++;
    },
    keyPushed: function (code, scan, accepted) {
      if (page.keys.length === KeyLog) page.keys.shift();
      page.keys.push({ code: code, scan: scan, accepted: accepted !== 0 });
    },

    sleep: function (ms, wakeOnKey, wakeOnFrame, wakeUp) {
      page.pendingWake = wakeUp;
      page.wakeOnKey = wakeOnKey !== 0;
      page.wakeOnFrame = wakeOnFrame !== 0;
      page.timer = setTimeout(resume, ms, 0);
      if (page.wakeOnFrame && !page.framePending) {
        page.framePending = true;
        requestAnimationFrame(onDisplayFrame);
      }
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

  function resume(value) {
    clearTimeout(page.timer);
    page.timer = 0;
    page.yielding = false;
    page.wakeOnKey = false;
    page.wakeOnFrame = false;
    var wakeUp = page.pendingWake;
    page.pendingWake = null;
    if (wakeUp) wakeUp(value);
  }
  channel.port1.onmessage = function () {
    if (page.pendingWake && (page.yielding || page.wakeOnKey)) resume(0);
  };
  // The game presents from here, so that the browser paints the picture at once.
  function onDisplayFrame() {
    page.framePending = false;
    if (page.pendingWake && page.wakeOnFrame) resume(1);
  }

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

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', function () { fit(); canvas.focus(); });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  // The buttons act without taking the keys away from the game.
  fullscreen.addEventListener('mousedown', function (event) { event.preventDefault(); });
  fullscreen.addEventListener('click', toggleFullscreen);
  again.addEventListener('click', function () { location.reload(); });
  fit();
  canvas.focus();
  setStatus('Loading\u2026');

  Module.ufoPage = page;
  Module.canvas = canvas;
  // The game ends its lines with CR LF, as its platform did.
  Module.print = function (text) {
    text = text.replace(/\r$/, '');
    console.log(text);
    page.output.push(text);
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
