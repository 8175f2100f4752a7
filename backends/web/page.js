// The page around the game: the canvas and its scale, the touch buttons, the gamepads, the full
// screen, the status line, the console, and the browser's timers that the game's waits sleep on.
(function () {
  'use strict';
  var body = document.body;
  var canvas = document.getElementById('canvas');
  var stage = document.getElementById('stage');
  var below = document.getElementById('below');
  var status = document.getElementById('status');
  var details = document.getElementById('details');
  var again = document.getElementById('again');
  var share = document.getElementById('share');
  var shareLink = document.getElementById('share-link');
  var fullscreen = document.getElementById('fullscreen');
  var padLeft = document.getElementById('pad-left');
  var padRight = document.getElementById('pad-right');
  var FrameLog = 8192;
  var KeyLog = 64;
  var channel = new MessageChannel();

  // The touch buttons hold arrows as bits (data-held, as the game's side reads them) or press a key.
  var Escape = [27, 1], Space = [32, 57];

  var page = {
    context: null,
    image: null,
    // Whole device pixels per game pixel drawn into the canvas itself; the browser then shows
    // it at the final size (its own nearest-pixel enlargement at a whole scale, or a smooth
    // reduction to a fractional one).
    drawScale: 1,
    source: null,
    sourceContext: null,
    pendingWake: null,
    sleepId: 0,
    shortMs: 0,
    wakeOnKey: false,
    framePending: false,
    changedAt: 0,
    timer: 0,
    ready: false,
    // What the page learns as the game runs; the tests and the benchmark read it.
    frameTimes: new Float64Array(FrameLog),
    frameCount: 0,
    // The time the pauses spent awake after their timer, waiting out the rest in bare turns.
    restMs: 0,
    restFrom: 0,
    presentTimes: new Float64Array(FrameLog),
    presentCount: 0,
    firstPresentAt: 0,
    keys: [],
    output: [],
    diagnostics: [],
    endedTitle: '',
    exitCode: null,
    // A shared game being shown (from the link), and the game just played, kept for sharing.
    sharedGameShown: false,
    kept: null,
    scale: 1,

    openCanvas: function (rgba, width, height) {
      if (!canvas) return false;
      page.context = canvas.getContext('2d', { alpha: false });
      if (!page.context) return false;
      page.context.imageSmoothingEnabled = false;
      // A view of the game's picture in its own memory, made once: presenting copies nothing else.
      page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      page.ready = true;
      setStatus(page.sharedGameShown ? 'A shared game is being shown; Esc stops it.' : '');
      fit();
      watchPads();
      return true;
    },
    // The rows from top to bottom (not included) changed; the rest of the canvas holds them already.
    putFrame: function (top, bottom) {
      if (top < bottom) draw(top, bottom);
      page.presentTimes[page.presentCount % FrameLog] = performance.now();
      page.presentCount++;
      if (!page.firstPresentAt) {
        page.firstPresentAt = performance.now();
        if (Module.ufoStarted) Module.ufoStarted();
      }
    },
    // The canvas that holds the game's 640 x 480 picture as it was last presented.
    picture: function () {
      return page.drawScale === 1 ? canvas : page.source;
    },
    frameStarted: function () {
      var now = performance.now();
      page.frameTimes[page.frameCount % FrameLog] = now;
      page.frameCount++;
      if (page.restFrom) page.restMs += now - page.restFrom;
      page.restFrom = 0;
    },
    keyPushed: function (code, scan, accepted) {
      if (page.keys.length === KeyLog) page.keys.shift();
      page.keys.push({ code: code, scan: scan, accepted: accepted !== 0 });
    },

    // The game's waits: a browser's timer, or a key when asked. A timer set inside a timer's
    // callback is held to 4 ms once they nest, so a shorter one is set from a message instead.
    sleep: function (ms, wakeOnKey, wakeUp) {
      var id = ++page.sleepId;
      if (ms === 0 && wakeOnKey === 0 && !page.restFrom) page.restFrom = performance.now();
      page.pendingWake = wakeUp;
      page.wakeOnKey = wakeOnKey !== 0;
      if (ms >= 4) page.timer = setTimeout(wakeFromTimer, ms, id);
      else {
        page.shortMs = ms;
        channel.port2.postMessage(ms > 0 ? -id : id);
      }
    },
    // Called while the game is inside a key handler: the game goes on once the handler returned.
    wake: function () {
      if (page.pendingWake && page.wakeOnKey) channel.port2.postMessage(page.sleepId);
    },
    // A new picture is presented at the display's next frame, where the browser paints it at once.
    pictureChanged: function () {
      page.changedAt = performance.now();
      if (page.framePending) return;
      page.framePending = true;
      requestAnimationFrame(onDisplayFrame);
    },

    toggleFullscreen: toggleFullscreen,
    showEnded: function (title) {
      page.endedTitle = title;
      setStatus(title);
    },
    // The link's fragment, #r= and the recording in base64url: it never reaches a server. Gives
    // the bytes written, 0 for no shared game, -1 when it is too large and -2 when it is no
    // base64url.
    sharedGame: function (bytes, capacity) {
      var match = /^#r=(.*)$/.exec(location.hash);
      if (!match) return 0;
      var data = fromBase64Url(match[1]);
      if (data === null) return -2;
      if (data.length > capacity) return -1;
      HEAPU8.set(data, bytes);
      return data.length;
    },
    sharedGameStarts: function (title) {
      page.sharedGameShown = true;
      document.title = title;
    },
    sharedGameRefused: function (why) {
      page.diagnostics.push('ufo: the shared game cannot be shown: ' + why);
      page.sharedRefusal = why;
    },
    gameKept: function (bytes) {
      page.kept = bytes;
    },
    // The link that shows the game just played, or null before its end.
    shareLink: function () {
      if (!page.kept) return null;
      return location.origin + location.pathname + location.search + '#r=' + toBase64Url(page.kept);
    },
    ended: function (exitCode) {
      page.exitCode = exitCode;
      setStatus((page.sharedGameShown ? 'The shared game has ended with exit code ' : 'The game has ended with exit code ') +
                exitCode + '.');
      if (page.sharedGameShown) again.textContent = 'Play';
      if (page.kept) share.classList.add('shown');
      var lines = page.output.concat(page.diagnostics);
      if (exitCode !== 0 && lines.length) {
        details.textContent = lines.join('\n');
        details.hidden = false;
      }
      again.classList.add('shown');
    }
  };

  function resume(id) {
    if (id !== page.sleepId || !page.pendingWake) return;
    clearTimeout(page.timer);
    page.timer = 0;
    page.wakeOnKey = false;
    var wakeUp = page.pendingWake;
    page.pendingWake = null;
    wakeUp();
  }
  function wakeFromTimer(id) {
    resume(id);
  }
  // A message wakes the game (a key, a wait of no time), or sets a short timer outside any
  // timer's callback (a negative id).
  channel.port1.onmessage = function (event) {
    var id = event.data;
    if (id < 0) {
      if (-id === page.sleepId && page.pendingWake) page.timer = setTimeout(wakeFromTimer, page.shortMs, -id);
      return;
    }
    resume(id);
  };
  // The display's frames are asked for as long as the pictures keep changing: asking anew for
  // every picture costs the browser more than going on.
  var KeepFramesMs = 250;
  function onDisplayFrame(time) {
    if (page.ready) Module._WebPresent();
    if (performance.now() - page.changedAt < KeepFramesMs && page.exitCode === null) requestAnimationFrame(onDisplayFrame);
    else page.framePending = false;
  }

  function draw(top, bottom) {
    if (top === undefined) { top = 0; bottom = 480; }
    if (page.drawScale === 1) {
      page.context.putImageData(page.image, 0, 0, 0, top, 640, bottom - top);
    } else {
      page.sourceContext.putImageData(page.image, 0, 0, 0, top, 640, bottom - top);
      page.context.drawImage(page.source, 0, 0, canvas.width, canvas.height);
    }
  }

  function setStatus(text) {
    status.textContent = text;
  }

  // --- the size of the picture ------------------------------------------------------------------

  var touchShown = false;
  function isTouchDevice() {
    return navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
  }
  function showTouch() {
    if (touchShown) return;
    touchShown = true;
    body.classList.add('touch');
    fit();
  }

  // The largest whole scale of device pixels that fits, black around; where that would leave more
  // than a third of the room unused (phones), the whole room at a fractional scale instead: the
  // canvas is drawn enlarged by the next whole number and the browser reduces it smoothly, so
  // that an edge is blurred over one device pixel at most.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var landscape = window.innerWidth > window.innerHeight;
    body.classList.toggle('landscape', touchShown && landscape);
    body.classList.toggle('portrait', touchShown && !landscape);
    var gap = parseFloat(getComputedStyle(stage).rowGap) || 0;
    var width = stage.clientWidth;
    var height = window.innerHeight - below.offsetHeight;
    if (touchShown && landscape) width -= padLeft.offsetWidth + padRight.offsetWidth + 2 * gap;
    if (touchShown && !landscape) height -= Math.max(padLeft.offsetHeight, padRight.offsetHeight) + gap;
    var room = Math.max(0.05, Math.min(width * ratio / 640, height * ratio / 480));
    var whole = Math.floor(room);
    var drawScale = 1;
    var shown; // device pixels across
    if (whole >= 1 && whole >= room * 2 / 3) {
      shown = 640 * whole;
      canvas.classList.remove('reduced');
    } else {
      shown = Math.floor(640 * room);
      drawScale = Math.max(1, Math.ceil(room));
      canvas.classList.add('reduced');
    }
    page.scale = shown / 640;
    canvas.style.width = shown / ratio + 'px';
    canvas.style.height = shown * 3 / 4 / ratio + 'px';
    if (drawScale !== page.drawScale) setDrawScale(drawScale);
  }

  function setDrawScale(drawScale) {
    if (drawScale > 1 && !page.source) {
      page.source = document.createElement('canvas');
      page.source.width = 640;
      page.source.height = 480;
      page.sourceContext = page.source.getContext('2d', { alpha: false });
    }
    page.drawScale = drawScale;
    canvas.width = 640 * drawScale;
    canvas.height = 480 * drawScale;
    if (page.context) {
      page.context.imageSmoothingEnabled = false;
      // A new size clears the canvas: the picture last presented is drawn again.
      if (page.presentCount > 0) draw();
    }
  }

  // --- full screen ------------------------------------------------------------------------------

  function toggleFullscreen() {
    var request = document.fullscreenElement ? document.exitFullscreen()
      : document.documentElement.requestFullscreen({ navigationUI: 'hide' });
    if (request && request.catch) request.catch(function () { setStatus('The browser refused the full screen.'); });
  }

  // --- keys, buttons and gamepads -------------------------------------------------------------

  function pressKey(key) {
    if (page.ready && page.exitCode === null) Module._WebPressKey(key[0], key[1]);
  }
  function setHeld(mask) {
    if (page.ready && page.exitCode === null) Module._WebSetHeld(mask);
  }
  // After a shared game, the page without its link: a game of the player's own.
  function playAgain() {
    if (location.hash) location.assign(location.pathname + location.search);
    else location.reload();
  }
  // Another shared link pasted into this tab changes only the fragment: start again with it.
  window.addEventListener('hashchange', function () { location.reload(); });

  function toBase64Url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
    var plain;
    try {
      plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    } catch (error) {
      return null;
    }
    var bytes = new Uint8Array(plain.length);
    for (var i = 0; i < plain.length; i++) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }

  function shareGame() {
    var link = page.shareLink();
    if (!link) return;
    shareLink.value = link;
    shareLink.hidden = false;
    shareLink.focus();
    shareLink.select();
    var copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(link) : null;
    if (copied && copied.then) {
      copied.then(function () { setStatus('The link to this game is copied.'); },
                  function () { setStatus('The link to this game is below; copy it from there.'); });
    } else {
      setStatus('The link to this game is below; copy it from there.');
    }
  }
  share.addEventListener('click', shareGame);

  // After the end, Enter or the space bar plays again; the game's own keys are the game's (its
  // listener is on the document, so that a click anywhere never takes the keys away).
  document.addEventListener('keydown', function (event) {
    if (page.exitCode === null || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space') {
      event.preventDefault();
      playAgain();
    }
  });
  // The page's buttons act without taking the focus.
  [fullscreen, again, share].forEach(function (button) {
    button.addEventListener('mousedown', function (event) { event.preventDefault(); });
  });
  fullscreen.addEventListener('click', toggleFullscreen);
  again.addEventListener('click', playAgain);

  // The touch buttons: every finger holds the button it came down on until it is lifted or
  // slides off it. A finger that slides onto another button does not press it.
  var fingers = new Map(); // pointer id -> the bit it holds
  function touchHeld() {
    var mask = 0;
    fingers.forEach(function (bit) { mask |= bit; });
    return mask;
  }
  function release(event) {
    if (!fingers.has(event.pointerId)) return;
    var button = event.currentTarget;
    fingers.delete(event.pointerId);
    var still = false;
    fingers.forEach(function (bit) { if (bit === Number(button.dataset.held)) still = true; });
    if (!still) button.classList.remove('held');
    setHeld(touchHeld());
  }
  Array.prototype.forEach.call(document.querySelectorAll('.pad button[data-held]'), function (button) {
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      showTouch();
      // Without this the finger stays captured by the button and never leaves it.
      if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
      fingers.set(event.pointerId, Number(button.dataset.held));
      button.classList.add('held');
      setHeld(touchHeld());
    });
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) { button.addEventListener(type, release); });
    // Should the browser keep the finger captured all the same, leaving the button is told here.
    button.addEventListener('pointermove', function (event) {
      var box = button.getBoundingClientRect();
      if (event.clientX < box.left || event.clientX >= box.right || event.clientY < box.top || event.clientY >= box.bottom)
        release(event);
    });
  });
  document.getElementById('touch-esc').addEventListener('pointerdown', function (event) {
    event.preventDefault();
    pressKey(Escape);
  });
  document.querySelectorAll('.pad').forEach(function (pad) {
    pad.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });
  // A tap on the picture is a key where the game waits for one (the start prompt, the
  // congratulation), and plays again after the end.
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'touch') return;
    event.preventDefault();
    showTouch();
    if (page.exitCode !== null) playAgain();
    else if (page.pendingWake && page.wakeOnKey) pressKey(Space);
  });
  window.addEventListener('touchstart', showTouch, { passive: true, once: true });

  // Gamepads, through the browser's Gamepad API: once the game runs, the page polls them as often
  // as the game's side asks and hands their buttons and left stick to it, which maps them as the
  // windows do. After the end, the buttons the game's side names (Start, and any that answers a
  // prompt) play again.
  var pads = new Map(); // index -> the buttons pressed at the last look
  var padTimer = 0;
  function connectedPads() {
    var list = navigator.getGamepads ? navigator.getGamepads() : [];
    var most = Module._WebMostGamepads();
    return Array.prototype.filter.call(list || [], function (pad) {
      return pad && pad.connected !== false && pad.index < most;
    });
  }
  function axis(value) {
    return Math.round(Math.max(-1, Math.min(1, value || 0)) * 32767);
  }
  function pollPads() {
    var list = connectedPads();
    var seen = new Set();
    list.forEach(function (pad) {
      seen.add(pad.index);
      var buttons = 0;
      pad.buttons.forEach(function (b, i) { if (i < 31 && (b.pressed || b.value > 0.5)) buttons |= 1 << i; });
      var before = pads.has(pad.index) ? pads.get(pad.index) : 0;
      pads.set(pad.index, buttons);
      if (page.exitCode !== null) {
        if (Module._WebGamepadPlaysAgain(buttons & ~before)) playAgain();
      } else {
        Module._WebGamepad(pad.index, 1, buttons, axis(pad.axes[0]), axis(pad.axes[1]));
      }
    });
    pads.forEach(function (_, index) {
      if (seen.has(index)) return;
      pads.delete(index);
      if (page.exitCode === null) Module._WebGamepad(index, 0, 0, 0, 0);
    });
    if (!list.length) {
      clearInterval(padTimer);
      padTimer = 0;
    }
  }
  function watchPads() {
    if (page.ready && !padTimer && connectedPads().length) padTimer = setInterval(pollPads, Module._WebGamepadLookEveryMs());
  }
  window.addEventListener('gamepadconnected', watchPads);
  window.addEventListener('gamepaddisconnected', function () { if (page.ready) pollPads(); });

  // A canvas the browser took back comes back blank; presents hand over only changed rows, so
  // the whole picture is drawn again.
  canvas.addEventListener('contextrestored', function () {
    if (page.presentCount > 0) draw();
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', function () {
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fit();
  });
  if (window.ResizeObserver) new ResizeObserver(fit).observe(below);
  if (isTouchDevice()) showTouch();
  fit();
  watchPads();
  canvas.focus();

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
    if (window.ufoFailure) return;
    window.ufoFail('The game stopped unexpectedly (' + String(what).replace(/</g, '&lt;') + '). Reload the page to ' +
      'play again; if it stops again, the page\u2019s files may be damaged.');
  };
})();
