// The page around the game: the canvas and its scale, the touch buttons, the gamepads, the full
// screen, the status line, the console, and the browser's timers that the game's waits sleep on.
(function () {
  'use strict';
  var body = document.body;
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var details = document.getElementById('details');
  var again = document.getElementById('again');
  var share = document.getElementById('share');
  var shareLink = document.getElementById('share-link');
  var fullscreen = document.getElementById('fullscreen');
  var readout = document.getElementById('readout');
  var tapHint = document.getElementById('tap-hint');
  var escButton = document.getElementById('touch-esc');
  // The layout is the page's own, made before the first paint (index.html).
  var layout = window.ufoLayout;
  var FrameLog = 8192;
  var KeyLog = 64;
  var channel = new MessageChannel();
  const fineCell = fineWaitCell();

  // A wait on memory nothing writes to ends at its timeout, which is in fractions of a millisecond
  // where the engine keeps them; the browser's timer only takes whole milliseconds. Shared memory
  // is for pages isolated from other sites: elsewhere engines warn that they will take it away,
  // and the pauses wait on the timer and the browser's turns instead.
  function fineWaitCell() {
    if (self.crossOriginIsolated !== true || typeof Atomics !== 'object' || typeof Atomics.waitAsync !== 'function') return null;
    try {
      return new Int32Array(new WebAssembly.Memory({ initial: 1, maximum: 1, shared: true }).buffer);
    } catch (e) {
      return null;
    }
  }

  // The touch buttons hold arrows as bits (data-held, as the game's side reads them) or press a key.
  var Escape = [27, 1], Enter = [13, 28];
  // What the game is doing, as its side tells it (the order of its scenes there).
  var Scenes = ['starting', 'prompt', 'flight', 'crashed', 'landed'];
  // The touch screen's Esc ends the flight only when held this long: a slipped thumb does not.
  var EscHoldMs = 500;

  var page = {
    context: null,
    image: null,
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
    // The time the pauses spent awake after their wake, waiting out the rest on the clock.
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
    // The game's scene and the texts on its screen, one a line, as its side last told them.
    gameScene: 'starting',
    texts: [],
    keptPicture: false,
    escHolds: [],
    get scale() { return layout.scale; },
    get drawScale() { return layout.drawScale; },

    openCanvas: function (rgba, width, height) {
      if (!canvas) return false;
      page.context = canvas.getContext('2d', { alpha: false });
      if (!page.context) return false;
      page.context.imageSmoothingEnabled = false;
      // A view of the game's picture in its own memory, made once: presenting copies nothing else.
      page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      page.ready = true;
      setStatus(page.sharedGameShown ? 'A shared game is being shown; Esc stops it.'
        : page.sharedRefusal ? refusalLine(page.sharedRefusal) : '');
      layout.onDrawScale = redrawAtScale;
      redrawAtScale();
      if (padsHeard) watchPads();
      page.clockStepUs = clockStepUs();
      findWhetherWaitsTakeFractions();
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
        // The worker starts once the first picture is out, which it would only hold up.
        if (!fineCell && page.clockStepUs < 1000) startWakeWorker();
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

    // The game's waits: a browser's timer (the worker's where the page has one), or a key when
    // asked. A timer set inside a timer's callback is held to 4 ms once they nest, so a shorter
    // one is set from a message instead.
    sleep: function (ms, wakeOnKey, wakeUp) {
      var id = ++page.sleepId;
      page.pendingWake = wakeUp;
      page.wakeOnKey = wakeOnKey !== 0;
      // A wait for a key with nothing falling due has no timer: only a key or a pad wakes it.
      if (ms < 0) return;
      if (ms > 0 && onWakeWorker()) {
        page.workerSleeps++;
        wakeWorker.worker.postMessage([id, ms]);
      } else if (ms >= 4) page.timer = setTimeout(wakeFromTimer, ms, id);
      else {
        page.shortMs = ms;
        channel.port2.postMessage(ms > 0 ? -id : id);
      }
    },
    // A pause's sleep of us microseconds, on the fractional wait (the game asks only once the page
    // found that the engine keeps its fractions). A key ends it: the pause sleeps again for what
    // is left, rather than waking as late as the key's handling held the wait's end back.
    sleepFine: function (us, wakeUp) {
      var id = ++page.sleepId;
      page.fineSleeps++;
      page.pendingWake = wakeUp;
      page.wakeOnKey = true;
      var wait = Atomics.waitAsync(fineCell, 0, 0, us / 1000);
      if (wait.async) wait.value.then(function () { resume(id); });
      else channel.port2.postMessage(id);
    },
    // Whether the fractional wait keeps its fractions, and how finely the clock tells the time.
    timerTakesFractions: false,
    clockStepUs: 0,
    fineSleeps: 0,
    workerSleeps: 0,
    // The sleeps that a key, a button or a pad ended before their time.
    keyWakes: 0,
    // What the pauses sleep on: 'fine wait', 'worker timer' or 'timer'.
    get wakeSource() {
      return page.timerTakesFractions ? 'fine wait' : onWakeWorker() ? 'worker timer' : 'timer';
    },
    // Called while the game is inside a key handler: the game goes on once the handler returned,
    // in the same turn of the browser's loop. A message or a timer would be held back after a key
    // in some engines until the next display frame is drawn.
    wake: function () {
      if (!page.pendingWake || !page.wakeOnKey) return;
      var id = page.sleepId;
      page.wakeOnKey = false;
      queueMicrotask(function () {
        if (id === page.sleepId && page.pendingWake) page.keyWakes++;
        resume(id);
      });
    },
    // The pause waits out the short rest after its wake on the clock, at once.
    restStarts: function () {
      if (!page.restFrom) page.restFrom = performance.now();
    },
    // A new picture is presented at the display's next frame, where the browser paints it at once.
    pictureChanged: function () {
      page.changedAt = performance.now();
      if (page.framePending) return;
      page.framePending = true;
      requestAnimationFrame(onDisplayFrame);
    },

    toggleFullscreen: toggleFullscreen,
    scene: function (scene, lines) {
      page.gameScene = Scenes[scene] || 'starting';
      page.texts = lines ? lines.split('\n') : [];
      tellScene();
      fractionTrialsFollow();
    },
    // The last picture stays (the congratulation answered): the next key or tap plays again.
    showEnded: function (title) {
      page.endedTitle = title;
      page.keptPicture = true;
      setStatus('You landed. ' + (layout.touch ? 'Tap the picture' : 'Enter or the space bar') + ': play again.');
      tellScene();
      fractionTrialsFollow();
    },
    // The link's fragment, #r= and the recording in base64url (or plain base64, padded, or
    // percent-encoded, as a link may come back from where it was pasted): it never reaches a
    // server. Gives the bytes written, 0 for no shared game, -1 when it is too large and -2 when
    // it is no base64.
    sharedGame: function (bytes, capacity) {
      var match = /^#r=(.*)$/.exec(location.hash);
      if (!match) return 0;
      var data = UfoShareLink.decode(match[1]);
      if (data === null) return -2;
      if (data.length > capacity) return -1;
      HEAPU8.set(data, bytes);
      return data.length;
    },
    sharedGameStarts: function (title) {
      page.sharedGameShown = true;
      document.title = title;
    },
    // The player is told, and the address loses the link's game: a reload is a game of their own.
    sharedGameRefused: function (why) {
      const line = 'ufo: the shared game cannot be shown: ' + why;
      page.diagnostics.push(line);
      console.warn(line);
      page.sharedRefusal = why;
      if (history.replaceState) history.replaceState(history.state, '', location.pathname + location.search);
    },
    gameKept: function (bytes) {
      page.kept = bytes;
    },
    // The link that shows the game just played, or null before its end and for a game too long
    // for the address of any browser.
    shareLink: function () {
      if (!page.kept) return null;
      const link = location.origin + location.pathname + location.search + '#r=' + UfoShareLink.encode(page.kept);
      return UfoShareLink.fits(link) ? link : null;
    },
    ended: function (exitCode) {
      page.exitCode = exitCode;
      setStatus((page.sharedGameShown ? 'The shared game has ended with exit code ' : 'The game has ended with exit code ') +
                exitCode + '.');
      if (page.sharedGameShown) again.textContent = 'Play';
      if (page.shareLink()) share.classList.add('shown');
      else if (page.kept) setStatus(status.textContent + ' This game is too long to share as a link.');
      var lines = page.output.concat(page.diagnostics);
      if (exitCode !== 0 && lines.length) {
        details.textContent = lines.join('\n');
        details.hidden = false;
      }
      stopWakeWorker();
      again.classList.add('shown');
      body.classList.add('ended');
      tellScene();
      fractionTrialsFollow();
      layout.fit();
      // The page's buttons are the keyboard's again.
      again.focus({ preventScroll: true });
    }
  };

  // The canvas's text alternative and the readable texts follow the game's scene and texts; the
  // help line says what the next tap on the picture does.
  var SceneWords = {
    starting: 'starting', prompt: 'waiting for a key to start', flight: 'in flight', crashed: 'crashed, the pieces fly',
    landed: 'landed'
  };
  function tellScene() {
    var ended = page.exitCode !== null;
    var words = ended ? 'the game has ended' : page.keptPicture ? 'landed, the game is over' : SceneWords[page.gameScene];
    canvas.setAttribute('aria-label', 'The game, ' + words + (page.texts.length ? ': ' + page.texts.join(' ') : ''));
    var shown = readout.childNodes;
    page.texts.forEach(function (line, i) {
      if (!shown[i]) readout.appendChild(document.createElement('p'));
      if (shown[i].textContent !== line) shown[i].textContent = line;
    });
    while (shown.length > page.texts.length) readout.removeChild(readout.lastChild);
    var next = ended || page.keptPicture ? 'play again'
      : { starting: 'start', prompt: 'start', flight: 'nothing', landed: 'end the game', crashed: 'end the game' }[page.gameScene];
    if (tapHint.textContent !== 'tap the picture: ' + next) tapHint.textContent = 'tap the picture: ' + next;
  }

  // After a key some engines hold the page's timers and messages back until the next display
  // frame is drawn, which makes the frame the key came in late by as much as a display frame.
  // A timer that a small worker of the page's own holds, whose wake comes back on a broadcast
  // channel, is not held back. Where a pause ends to a fraction of a millisecond (a fine clock)
  // and the fine wait is not to be had, the pauses sleep on it once it answered; until then, or
  // where a worker cannot start, on the page's own timer. The channel's name is the page's alone:
  // another tab of the game hears nothing of it.
  var wakeWorker = { worker: null, channel: null, ready: false };
  function startWakeWorker() {
    if (typeof Worker !== 'function' || typeof BroadcastChannel !== 'function' || typeof Blob !== 'function') return;
    try {
      var name = 'ufo-wake-' + performance.timeOrigin + '-' + Math.random().toString(36).slice(2);
      var source = 'var channel = new BroadcastChannel(' + JSON.stringify(name) + ');\n' +
        'channel.postMessage(0);\n' +
        'onmessage = function (event) {\n' +
        '  var id = event.data[0];\n' +
        '  setTimeout(function () { channel.postMessage(id); }, event.data[1]);\n' +
        '};\n';
      var channel = new BroadcastChannel(name);
      channel.onmessage = function (event) {
        if (event.data === 0) wakeWorker.ready = page.exitCode === null;
        else resume(event.data);
      };
      wakeWorker.channel = channel;
      wakeWorker.worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      wakeWorker.worker.onerror = stopWakeWorker;
    } catch (e) {
      stopWakeWorker();
    }
  }
  // A hidden page sleeps on its own timer, which the browser slows there, and so does the game.
  function onWakeWorker() {
    return wakeWorker.ready && !document.hidden;
  }
  // A sleep left waiting on a worker that failed wakes at once, and the pause sleeps again.
  function stopWakeWorker() {
    if (wakeWorker.ready && page.pendingWake) page.timer = setTimeout(wakeFromTimer, 0, page.sleepId);
    wakeWorker.ready = false;
    if (wakeWorker.worker) wakeWorker.worker.terminate();
    if (wakeWorker.channel) wakeWorker.channel.close();
    wakeWorker.worker = wakeWorker.channel = null;
  }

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
  // Some clocks tell only whole milliseconds, the steps in which a page without cross-origin
  // isolation sees the time in some engines. A step is seen as the clock turns twice, within a
  // few milliseconds, once.
  var ClockLookMs = 5;
  function clockStepUs() {
    var first = performance.now(), turned = first, now = first;
    while (now === first && now - first < ClockLookMs) now = performance.now();
    turned = now;
    while (now === turned && now - first < ClockLookMs) now = performance.now();
    return Math.max(1, Math.round((now - turned) * 1000));
  }

  // Some engines keep a fractional wait to whole milliseconds, cutting it (it ends at once) or
  // rounding it up; on a clock of whole milliseconds that cannot be seen, and the timer serves.
  // Short waits one at a time show which: one that ends in about its time shows the fraction
  // kept. The game's own work or a busy machine can only make one longer, so they are tried
  // again now and then until one shows, but only while the game pauses (in flight, as the pieces
  // fly), the only waits that ask: at rest the page wakes for nothing. The trials end once the
  // answer is known.
  var FractionTrialMs = 0.5, FractionTrialEveryMs = 250, FractionTrials = 240;
  var PausingScenes = ['flight', 'crashed'];
  var fractionTrials = 0, fractionTrial = 0, fractionsKnown = false;
  function findWhetherWaitsTakeFractions() {
    if (!fineCell || page.clockStepUs >= 1000 || fractionsKnown || fractionTrial || fractionTrials >= FractionTrials) return;
    fractionTrials++;
    fractionTrial = -1; // a wait under way
    var start = performance.now();
    var wait = Atomics.waitAsync(fineCell, 0, 0, FractionTrialMs);
    if (!wait.async) {
      fractionTrial = 0;
      fractionsKnown = true;
      return;
    }
    wait.value.then(function () {
      var took = performance.now() - start;
      fractionTrial = 0;
      if (took < 0.9 * FractionTrialMs) fractionsKnown = true; // cut
      else if (took < FractionTrialMs + 0.45) fractionsKnown = page.timerTakesFractions = true;
      else if (pausing()) fractionTrial = setTimeout(function () {
        fractionTrial = 0;
        findWhetherWaitsTakeFractions();
      }, FractionTrialEveryMs);
    });
  }
  function pausing() {
    return page.exitCode === null && !page.keptPicture && PausingScenes.indexOf(page.gameScene) >= 0;
  }
  // The trials go on as the game starts pausing, and the next one waits no longer once it stops.
  function fractionTrialsFollow() {
    if (pausing()) {
      findWhetherWaitsTakeFractions();
    } else if (fractionTrial > 0) {
      clearTimeout(fractionTrial);
      fractionTrial = 0;
    }
  }
  page.fractionsKnown = function () { return fractionsKnown; };

  // The display's frames are asked for as long as the pictures keep changing: asking anew for
  // every picture costs the browser more than going on.
  var KeepFramesMs = 250;
  function onDisplayFrame(time) {
    if (page.ready) Module._WebPresent();
    if (performance.now() - page.changedAt < KeepFramesMs && page.exitCode === null) requestAnimationFrame(onDisplayFrame);
    else page.framePending = false;
  }

  // Only the rows that changed go to the canvas, at every scale: the enlarged canvas takes them
  // from the picture's own canvas at the whole scale it is drawn at.
  function draw(top, bottom) {
    if (top === undefined) { top = 0; bottom = 480; }
    var scale = layout.drawScale;
    if (scale === 1) {
      page.context.putImageData(page.image, 0, 0, 0, top, 640, bottom - top);
    } else {
      page.sourceContext.putImageData(page.image, 0, 0, 0, top, 640, bottom - top);
      page.context.drawImage(page.source, 0, top, 640, bottom - top, 0, top * scale, 640 * scale, (bottom - top) * scale);
    }
  }

  function setStatus(text) {
    status.textContent = text;
  }

  // --- the size of the picture ------------------------------------------------------------------

  // The canvas took a new size, which clears it: the picture last presented is drawn again.
  function redrawAtScale() {
    if (layout.drawScale > 1 && !page.source) {
      page.source = document.createElement('canvas');
      page.source.width = 640;
      page.source.height = 480;
      page.sourceContext = page.source.getContext('2d', { alpha: false });
    }
    if (!page.context) return;
    page.context.imageSmoothingEnabled = false;
    if (page.presentCount > 0) draw();
  }
  function showTouch() {
    layout.showTouch();
    tellScene();
  }

  // --- full screen ------------------------------------------------------------------------------

  // Where the browser has no full screen for a page, there is no button and Alt+Enter does nothing.
  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }
  function toggleFullscreen() {
    if (!layout.fullscreenable) return;
    var root = document.documentElement;
    var request;
    try {
      if (fullscreenElement()) request = document.exitFullscreen ? document.exitFullscreen() : document.webkitExitFullscreen();
      else if (root.requestFullscreen) request = root.requestFullscreen({ navigationUI: 'hide' });
      else request = root.webkitRequestFullscreen();
    } catch (error) {
      request = Promise.reject(error);
    }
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

  // Why a link's game cannot be shown, in the player's words.
  const RefusalWords = {
    'not a recorded game': 'the link holds no recorded game',
    'recorded by a newer version of the game': 'it was recorded by a newer version of the game',
    'cut short': 'the link is cut short',
    'damaged': 'the link is damaged',
    'too large for a recorded game': 'the link is too long',
  };
  function refusalLine(why) {
    return 'The shared game cannot be shown: ' + (RefusalWords[why] || why) + '.';
  }

  function shareGame() {
    var link = page.shareLink();
    if (!link) return;
    // A day's game shares a line with the day and the result around its link (day.js).
    var text = page.shareText ? page.shareText(link) : link;
    shareLink.value = text;
    shareLink.hidden = false;
    shareLink.focus();
    shareLink.select();
    var copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(text) : null;
    if (copied && copied.then) {
      copied.then(function () { setStatus('The link to this game is copied.'); },
                  function () { setStatus('The link to this game is below; copy it from there.'); });
    } else {
      setStatus('The link to this game is below; copy it from there.');
    }
  }
  share.addEventListener('click', shareGame);

  // After the end, and while the landing's last picture stays, Enter or the space bar plays again;
  // the game's own keys are the game's (its listener is on the document, so that a click anywhere
  // never takes the keys away).
  document.addEventListener('keydown', function (event) {
    if (event.isTrusted) layout.showKeyboard();
    if ((page.exitCode === null && !page.keptPicture) || event.altKey || event.ctrlKey || event.metaKey) return;
    // The page's own buttons take their keys once the game has ended.
    if (page.exitCode !== null && event.target instanceof HTMLButtonElement && event.target !== again) return;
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
  // The touch screen's Esc: held for half a second, showing the hold's progress, it ends the
  // flight; a shorter touch does nothing. The page notes every hold for its tests.
  var escHold = null;
  escButton.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    showTouch();
    if (escHold) return;
    if (escButton.hasPointerCapture(event.pointerId)) escButton.releasePointerCapture(event.pointerId);
    var hold = escHold = { pointer: event.pointerId, downAt: performance.now(), upAt: 0, pressed: false };
    escButton.classList.add('holding');
    hold.timer = setTimeout(function () {
      hold.pressed = true;
      pressKey(Escape);
    }, EscHoldMs);
  });
  function endEscHold(event) {
    if (!escHold || event.pointerId !== escHold.pointer) return;
    clearTimeout(escHold.timer);
    escHold.upAt = performance.now();
    page.escHolds.push({ heldMs: escHold.upAt - escHold.downAt, pressed: escHold.pressed });
    escHold = null;
    escButton.classList.remove('holding');
  }
  ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) { escButton.addEventListener(type, endEscHold); });
  document.querySelectorAll('.pad').forEach(function (pad) {
    pad.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });
  // A tap on the picture answers what the game waits for: the start prompt, the congratulation
  // (Enter, which also ends the game there), the crash's pieces (Esc); after the end, or while the
  // landing's last picture stays, it plays again. In flight it does nothing.
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'touch') return;
    event.preventDefault();
    showTouch();
    if (page.exitCode !== null || page.keptPicture) playAgain();
    else if (page.gameScene === 'crashed') pressKey(Escape);
    else if ((page.gameScene === 'prompt' || page.gameScene === 'landed') && page.pendingWake && page.wakeOnKey) pressKey(Enter);
  });
  window.addEventListener('touchstart', showTouch, { passive: true, once: true });

  // Gamepads, through the browser's Gamepad API: once the game runs, the page polls them as often
  // as the game's side asks and hands their buttons and left stick to it, which maps them as the
  // windows do. After the end, the buttons the game's side names (Start, and any that answers a
  // prompt) play again.
  // A page that listens for pads, or asks for them, keeps the browser polling every pad's device
  // for it, a few hundred wakes a second: the page listens only from the player's first key, click
  // or touch on, a browser shows a pad to a page only once the player has used it meanwhile
  // anyway, and it polls only while a pad is there.
  var pads = new Map(); // index -> the buttons pressed at the last look
  var padTimer = 0;
  var padsHeard = false; // the page listens for pads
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
      if (page.exitCode !== null || page.keptPicture) {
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
  function padGone() {
    if (page.ready) pollPads();
  }
  function listenForPads(event) {
    if (padsHeard || (event && !event.isTrusted)) return;
    padsHeard = true;
    window.addEventListener('gamepadconnected', watchPads);
    window.addEventListener('gamepaddisconnected', padGone);
    ['keydown', 'pointerdown', 'touchstart'].forEach(function (type) { window.removeEventListener(type, listenForPads, true); });
    watchPads();
  }
  ['keydown', 'pointerdown', 'touchstart'].forEach(function (type) {
    window.addEventListener(type, listenForPads, { capture: true, passive: true });
  });
  page.padsHeard = function () { return padsHeard; };
  page.padPolling = function () { return padTimer !== 0; };

  // A canvas the browser took back comes back blank; presents hand over only changed rows, so
  // the whole picture is drawn again.
  canvas.addEventListener('contextrestored', function () {
    if (page.presentCount > 0) draw();
  });
  function fullscreenChanged() {
    fullscreen.textContent = fullscreenElement() ? 'Leave full screen' : 'Full screen';
    body.classList.toggle('full', fullscreenElement() !== null);
    layout.fit();
  }
  document.addEventListener('fullscreenchange', fullscreenChanged);
  document.addEventListener('webkitfullscreenchange', fullscreenChanged);
  tellScene();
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
