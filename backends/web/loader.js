// Loads the game: fetches its four files side by side, checks each against the size and SHA-256
// that the build wrote into the page, fetches a file that does not match once more past every
// cache, and when the game cannot start says plainly which file failed, why, and what to do.
// A build that started is kept for offline play and the builds before it are dropped; a build
// that failed to start is dropped, so that a reload after the server is repaired plays.
// It runs in the page's head, so that its fetches take up the preloaded files as they arrive; what
// it shows on the page waits for the page to be read.
(function () {
  'use strict';
  var build = JSON.parse(document.getElementById('ufo-build').textContent);
  var version = build.version;
  var GameFiles = ['ufo.js', 'ufo.wasm', 'ufo.data', 'ufo-data.js'];
  // A server that sends nothing more of a file for this long is given up.
  var StallMs = 8000;
  // After this long without a byte the loading line says that the page waits for the server.
  var WaitingMs = 1000;
  // The worker keeps one cache a build under these names, and the page marks there the build
  // that started, or that failed to (sw.js reads them the same way).
  var scope = new URL('./', location.href).href;
  var cachePrefix = 'ufo ' + scope + ' ';
  var startedKey = scope + '?started';
  var failedKey = scope + '?failed';

  var started = false;
  var handedOver = Promise.resolve(); // the checked files on their way to the worker's cache
  var ended = false; // started, or failed: the loading line is no longer the loader's
  var loadingTimer = 0;

  function escape(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;');
  }
  function code(name) {
    return '<code>' + escape(name) + '</code>';
  }
  // Runs then once the browser has painted what it shows now (or soon, should it paint nothing,
  // as in a hidden tab).
  function afterPaint(then) {
    var done = false;
    var fallback = 0;
    var once = function () {
      if (done) return;
      done = true;
      clearTimeout(fallback);
      then();
    };
    if (window.requestAnimationFrame) requestAnimationFrame(function () { setTimeout(once, 0); });
    fallback = setTimeout(once, 200);
  }
  // The drawn icon, kept out of the page's head until the start is over, goes before the pictures
  // (index.html).
  function showIcons() {
    var icons = document.getElementById('icons');
    if (!icons || !icons.content) return;
    icons.parentNode.insertBefore(icons.content, icons);
    icons.remove();
  }
  // The loading line, once the page has it.
  function setStatus(text) {
    var line = document.getElementById('status');
    if (line) line.textContent = text;
  }
  function fail(html) {
    ended = true;
    clearInterval(loadingTimer);
    if (!started) dropBuild();
    whenRead(function () {
      var box = document.getElementById('failure');
      box.innerHTML = html;
      box.hidden = false;
      document.getElementById('frame').hidden = true;
      document.body.classList.add('failed');
      setStatus(started ? 'The game stopped.' : 'The game could not start.');
      window.ufoFailure = box.textContent;
      showIcons();
    });
  }
  window.ufoFail = fail;

  if (location.protocol === 'file:') {
    fail('This page was opened as a file, and the browser lets such a page load none of the game\u2019s files. ' +
      'Serve its folder over HTTP instead, for example with <code>./scripts/web.sh</code>, and open ' +
      '<code>http://127.0.0.1:8000/</code>.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which the game is made of. Open the page in a current browser ' +
      '(or turn WebAssembly back on in this one).');
    return;
  }

  // --- what went wrong, and what to do ----------------------------------------------------------

  var Advice = {
    copy: 'Whoever runs this site has to copy the page\u2019s folder to the server again, whole (' +
      ['index.html', 'sw.js'].concat(GameFiles).map(code).join(', ') + ' and the icons); then reload the page.',
    connection: 'Check the network connection and reload the page.',
    server: 'Reload the page in a while; should the server keep failing, whoever runs the site has to look at it.',
    browser: 'The page\u2019s files may come from two different builds (copy the folder to the server again, whole), ' +
      'or this browser may be too old for them (open the page in a current one).',
  };
  // again: whether fetching the file once more may help.
  function problem(html, advice, again) {
    return { html: html, advice: advice, again: again };
  }
  function statusProblem(name, response) {
    var answer = response.status + (response.statusText ? ' ' + response.statusText : '');
    if (response.status === 404 || response.status === 410)
      return problem('The server has no ' + code(name) + ' (' + escape(answer) + ').', 'copy', false);
    if (response.status < 500)
      return problem('The server refused ' + code(name) + ' (' + escape(answer) + ').', 'copy', false);
    return problem('The server failed to send ' + code(name) + ' (' + escape(answer) + ').', 'server', false);
  }
  function stalled(name, got) {
    var seconds = StallMs / 1000 + ' seconds';
    return problem(got ? 'The server has sent nothing more of ' + code(name) + ' for ' + seconds + ', after ' + got +
      ' of its ' + build.files[name].size + ' bytes.' : 'The server has sent nothing of ' + code(name) + ' for ' + seconds + '.',
    'connection', false);
  }
  function cut(name, got) {
    return problem('The download of ' + code(name) + ' was cut off after ' + got + ' of its ' + build.files[name].size +
      ' bytes.', 'connection', true);
  }
  function damaged(name, bytes) {
    var want = build.files[name].size;
    var how = bytes.length !== want ? 'it has ' + bytes.length + ' bytes where this build\u2019s has ' + want
      : 'its ' + want + ' bytes differ from this build\u2019s';
    return problem(code(name) + ' is damaged on the server: ' + how + ' (fetched twice, the second time past every cache).',
      'copy', true);
  }
  function failStart(problems) {
    var advice = [];
    problems.forEach(function (p) { if (advice.indexOf(Advice[p.advice]) < 0) advice.push(Advice[p.advice]); });
    fail('<p>The game could not start:</p><ul>' + problems.map(function (p) { return '<li>' + p.html + '</li>'; }).join('') +
      '</ul><p>' + advice.join(' ') + '</p>');
    // The worker still comes: it keeps the next build that starts.
    startWorker();
  }

  // --- fetching and checking ----------------------------------------------------------------------

  var total = GameFiles.reduce(function (sum, name) { return sum + build.files[name].size; }, 0);
  var arrived = {};
  var lastByteAt = performance.now();
  function showLoading() {
    if (ended) return;
    var got = GameFiles.reduce(function (sum, name) { return sum + (arrived[name] || 0); }, 0);
    var text = 'Loading\u2026 ' + Math.floor(got / 1024) + ' of ' + Math.ceil(total / 1024) + ' KiB';
    if (got < total && performance.now() - lastByteAt >= WaitingMs) text += ', waiting for the server';
    setStatus(text);
  }
  loadingTimer = setInterval(showLoading, 250);
  showLoading();

  function versioned(name) {
    return name + '?v=' + version;
  }

  // One download of a file, whole, as bytes; again: past every cache (the browser's, the worker's,
  // and a proxy's, which is asked to check with the server). Where given, alongside(response)
  // gets a copy of the answer, whose body arrives as the file's does.
  function download(name, again, alongside) {
    return new Promise(function (resolve, reject) {
      var controller = typeof AbortController === 'function' ? new AbortController() : null;
      var got = 0;
      var timer = 0;
      var heardAt = 0;
      var gaveUp = false;
      // The stall's timer is set anew only when it falls due, not at every piece that arrives.
      function giveUpAfter(ms) {
        timer = setTimeout(function () {
          var quiet = performance.now() - heardAt;
          if (quiet < StallMs) return giveUpAfter(StallMs - quiet);
          gaveUp = true;
          if (controller) controller.abort();
          return reject(stalled(name, got));
        }, ms);
      }
      function watch() {
        heardAt = performance.now();
        if (!timer) giveUpAfter(StallMs);
      }
      function received(count) {
        got += count;
        arrived[name] = got;
        lastByteAt = performance.now();
        watch();
      }
      function done(bytes) {
        clearTimeout(timer);
        resolve(bytes);
      }
      function broken(p) {
        clearTimeout(timer);
        if (!gaveUp) reject(p);
      }
      arrived[name] = 0;
      watch();
      var options = { cache: again ? 'reload' : 'default', credentials: 'same-origin' };
      if (controller) options.signal = controller.signal;
      fetch(versioned(name), options).then(function (response) {
        if (!response.ok) return broken(statusProblem(name, response));
        watch();
        if (!response.body || !response.body.getReader) {
          return response.arrayBuffer().then(function (buffer) {
            received(buffer.byteLength);
            done(new Uint8Array(buffer));
          }, function () { broken(cut(name, got)); });
        }
        if (alongside && response.clone) alongside(response.clone());
        var reader = response.body.getReader();
        var chunks = [];
        function next() {
          return reader.read().then(function (part) {
            if (part.done) return done(join(chunks, got));
            chunks.push(part.value);
            received(part.value.length);
            return next();
          });
        }
        return next().catch(function () { broken(cut(name, got)); });
      }, function () {
        broken(problem('The server could not be reached for ' + code(name) + '.', 'connection', false));
      });
    });
  }
  function join(chunks, length) {
    var bytes = new Uint8Array(length);
    var at = 0;
    chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
    return bytes;
  }

  // The program is compiled while its bytes arrive, where the browser can; the module is used only
  // once the bytes it came from passed the check.
  var streams = typeof WebAssembly.compileStreaming === 'function' && typeof Response === 'function';
  function compileWhileArriving(response) {
    var compiled = WebAssembly.compileStreaming(response);
    compiled.catch(function () {}); // a download cut says so itself, and a refusal is asked again of the bytes
    return compiled;
  }

  // The file as the build made it, fetched once more past every cache if it does not match; the
  // program's file also gives the module compiled from it (or null).
  function obtain(name) {
    function attempt(again) {
      var compiled = null;
      var alongside = name === 'ufo.wasm' && streams ? function (response) { compiled = compileWhileArriving(response); } : null;
      return download(name, again, alongside).then(function (bytes) {
        return sha256(bytes).then(function (digest) {
          if (bytes.length !== build.files[name].size || digest !== build.files[name].sha256) throw damaged(name, bytes);
          if (compiled) modules[name] = compiled;
          return bytes;
        });
      });
    }
    return attempt(false).catch(function (first) {
      if (!first.again) throw first;
      return attempt(true);
    });
  }

  function sha256(bytes) {
    if (window.crypto && crypto.subtle && crypto.subtle.digest) {
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        var view = new DataView(digest);
        var words = [];
        for (var i = 0; i < 8; i++) words.push(view.getUint32(4 * i));
        return hex(words);
      });
    }
    return Promise.resolve(hex(sha256Words(bytes)));
  }
  function hex(words) {
    return words.map(function (word) { return ('0000000' + (word >>> 0).toString(16)).slice(-8); }).join('');
  }
  // Pages served over plain HTTP get no crypto.subtle: the digest is worked out here then.
  var K = [
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2];
  function sha256Words(bytes) {
    var h = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];
    var padded = new Uint8Array((bytes.length + 72) & ~63);
    padded.set(bytes);
    padded[bytes.length] = 0x80;
    var view = new DataView(padded.buffer);
    view.setUint32(padded.length - 8, Math.floor(bytes.length / 0x20000000));
    view.setUint32(padded.length - 4, bytes.length * 8 >>> 0);
    var w = new Int32Array(64);
    for (var block = 0; block < padded.length; block += 64) {
      var i;
      for (i = 0; i < 16; i++) w[i] = view.getInt32(block + 4 * i);
      for (i = 16; i < 64; i++) {
        var x = w[i - 15];
        var y = w[i - 2];
        w[i] = (w[i - 16] + ((x >>> 7 | x << 25) ^ (x >>> 18 | x << 14) ^ (x >>> 3)) + w[i - 7] +
          ((y >>> 17 | y << 15) ^ (y >>> 19 | y << 13) ^ (y >>> 10))) | 0;
      }
      var a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], j = h[7];
      for (i = 0; i < 64; i++) {
        var t1 = (j + ((e >>> 6 | e << 26) ^ (e >>> 11 | e << 21) ^ (e >>> 25 | e << 7)) + ((e & f) ^ (~e & g)) + K[i] + w[i]) | 0;
        var t2 = (((a >>> 2 | a << 30) ^ (a >>> 13 | a << 19) ^ (a >>> 22 | a << 10)) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
        j = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
      }
      h[0] = (h[0] + a) | 0; h[1] = (h[1] + b) | 0; h[2] = (h[2] + c) | 0; h[3] = (h[3] + d) | 0;
      h[4] = (h[4] + e) | 0; h[5] = (h[5] + f) | 0; h[6] = (h[6] + g) | 0; h[7] = (h[7] + j) | 0;
    }
    return h;
  }

  // --- keeping the build for offline play ---------------------------------------------------------

  function cachesOrNull() {
    try {
      return window.caches || null;
    } catch (error) {
      return null; // a browser that forbids storage here
    }
  }
  // The marks wait for the page to be read whole: the worker keeps it on its way in.
  function whenRead(then) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', then);
    else then();
  }
  var Types = { js: 'text/javascript', wasm: 'application/wasm', png: 'image/png', svg: 'image/svg+xml',
    webmanifest: 'application/manifest+json' };
  function kept(name, bytes) {
    return new Response(bytes, { headers: { 'Content-Type': Types[name.split('.').pop()] || 'application/octet-stream' } });
  }
  // The files the page has checked go to the worker's cache as they are: a first visit needs no
  // second download for its worker (a worker that already runs kept them on their way in).
  function handOver() {
    var store = cachesOrNull();
    if (!store || (navigator.serviceWorker && navigator.serviceWorker.controller)) return Promise.resolve();
    return store.open(cachePrefix + version).then(function (cache) {
      return cache.delete(failedKey).then(function () {
        return Promise.all(GameFiles.map(function (name) { return cache.put(scope + versioned(name), kept(name, files[name])); }));
      });
    }).catch(function () {});
  }
  // Whatever the build's cache lacks once it started (the icons and the manifest, after a first
  // visit that failed), taken from the browser's cache where it can be, checked, and kept: by the
  // worker as it passes, where one runs, so that no two put the same file at once.
  function completeBuild(cache) {
    var worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    return Promise.all(Object.keys(build.files).map(function (name) {
      var key = scope + versioned(name);
      return cache.match(key).then(function (found) {
        if (found) return null;
        return fetch(versioned(name), { cache: 'force-cache', credentials: 'same-origin' }).then(function (response) {
          if (!response.ok) return null;
          return response.arrayBuffer().then(function (buffer) {
            if (worker) return null;
            var bytes = new Uint8Array(buffer);
            return sha256(bytes).then(function (digest) {
              if (bytes.length !== build.files[name].size || digest !== build.files[name].sha256) return null;
              return cache.put(key, kept(name, bytes));
            });
          });
        });
      }).catch(function () {});
    }));
  }
  // The worker's own fill is over once it is active: what it kept need not be fetched again.
  function workerReady() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return Promise.resolve();
    return navigator.serviceWorker.ready;
  }
  // Tells when it is over (Module.ufoKept, which the benchmark waits for before it measures the
  // page at rest).
  function keepBuild() {
    var store = cachesOrNull();
    var over = function () { window.Module.ufoKept = true; };
    if (!store) {
      over();
      return;
    }
    whenRead(function () {
      store.open(cachePrefix + version).then(function (cache) {
        return cache.delete(failedKey).then(function () {
          return cache.put(startedKey, new Response(String(Date.now())));
        }).then(function () {
          return workerReady();
        }).then(function () {
          return completeBuild(cache);
        });
      }).then(function () {
        return store.keys();
      }).then(function (names) {
        return Promise.all(names.filter(function (name) {
          return name.indexOf(cachePrefix) === 0 && name !== cachePrefix + version;
        }).map(function (name) { return store.delete(name); }));
      }).catch(function (error) {
        console.warn('ufo: this build is not kept for offline play: ' + error.message);
      }).then(over);
    });
  }
  // The failed build's files go, and its cache keeps only the mark of the failure, which tells
  // the worker not to keep them again until the page is loaded anew.
  function dropBuild() {
    var store = cachesOrNull();
    if (!store) return;
    whenRead(function () {
      var name = cachePrefix + version;
      // After the hand-over, should it still be putting files there.
      handedOver.then(function () {
        return store.delete(name);
      }).then(function () {
        return store.open(name);
      }).then(function (cache) {
        return cache.put(failedKey, new Response(String(Date.now()))).then(function () {
          return cache.keys();
        }).then(function (requests) {
          // What the worker was keeping meanwhile.
          return Promise.all(requests.filter(function (request) { return request.url !== failedKey; })
            .map(function (request) { return cache.delete(request); }));
        });
      }).catch(function () {});
    });
  }

  // --- starting ------------------------------------------------------------------------------------

  // Runs a checked script at once, as the page's own text (a script loaded from an address of its
  // own would first go through the browser's loading, a turn or more later); its name is the
  // script's in the browser's tools. A script that fails to parse or to run is told from one that
  // ran: what it throws is reported while it is put in.
  function runScript(name, bytes) {
    var element = document.createElement('script');
    element.text = new TextDecoder().decode(bytes) + '\n//# sourceURL=' + name + '\n';
    var thrown = null;
    function onError(event) {
      if (!thrown) thrown = event.error || event.message;
    }
    window.addEventListener('error', onError);
    try {
      document.body.appendChild(element);
    } finally {
      window.removeEventListener('error', onError);
    }
    if (thrown) throw problem('The game\u2019s script ' + code(name) + ' failed to run: ' + escape(thrown) + '.', 'browser', false);
  }

  var files = {};
  var modules = {}; // the checked file's module compiled while it arrived
  var settled = GameFiles.map(function (name) {
    return obtain(name).then(function (bytes) { files[name] = bytes; }, function (p) { return p; });
  });
  // The program is compiled as soon as it is in (or while it arrived), while the rest still arrives.
  // A module compiled on the way that failed is compiled again from the checked bytes, which tells
  // why.
  var program = settled[GameFiles.indexOf('ufo.wasm')].then(function (p) {
    if (p) return null;
    var compiled = modules['ufo.wasm'] || Promise.reject(null);
    return compiled.catch(function () {
      return WebAssembly.compile(files['ufo.wasm']);
    }).catch(function (error) {
      return problem('The game\u2019s program ' + code('ufo.wasm') + ' could not be compiled: ' + escape(error.message || error) +
        '.', 'browser', false);
    });
  });

  window.Module = {
    locateFile: function (name) { return versioned(name); },
    getPreloadedPackage: function () { return files['ufo.data'].buffer; },
    // The game's script runs while its program may still compile: the program starts once it is
    // compiled; one that failed to is told with the other failures.
    instantiateWasm: function (imports, receive) {
      program.then(function (module) {
        if (!(module instanceof WebAssembly.Module)) return undefined;
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          allIn();
          receive(instance, module);
        });
      }).catch(function (error) {
        failStart([problem('The game\u2019s program ' + code('ufo.wasm') + ' could not be started: ' +
          escape(error.message || error) + '.', 'browser', false)]);
      });
      return {};
    },
    // Called at the game's first picture; what the picture does not need comes after it: the
    // hand-over to the worker's cache, the worker, the marks, the icons.
    ufoStarted: function () {
      started = true;
      ended = true;
      clearInterval(loadingTimer);
      afterPaint(function () {
        handedOver = handOver();
        handedOver.then(startWorker);
        keepBuild();
        showIcons();
      });
    },
  };

  // Offline play: the worker keeps the checked files (only where the browser allows workers). It
  // is started once the game has shown its first picture (or failed to start), so that its own
  // fetches neither compete with the game's nor repeat them.
  var workerStarted = false;
  function startWorker() {
    if (workerStarted || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    workerStarted = true;
    var register = function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('ufo: no offline play: ' + error.message);
      });
    };
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register);
  }

  // The scripts run as soon as every file is in and checked, while the program may still compile;
  // gives what stopped them, if anything did.
  var scriptsRan = Promise.all(settled).then(function (results) {
    if (results.some(Boolean)) return null; // told with the rest below
    // The game's script finds the page read whole and laid out (index.html).
    return new Promise(function (resolve) { whenRead(resolve); }).then(function () {
      try {
        runScript('ufo-data.js', files['ufo-data.js']);
        runScript('ufo.js', files['ufo.js']);
      } catch (p) {
        return p;
      }
      return null;
    });
  });

  // Everything has arrived: a tick of the loading line would now only overwrite what the game
  // shows there once its canvas opens, and stay. Told once, whichever comes first: this, or the
  // program starting.
  var allArrived = false;
  function allIn() {
    if (allArrived) return;
    allArrived = true;
    clearInterval(loadingTimer);
    setStatus('Starting\u2026');
  }
  Promise.all(settled.concat([program, scriptsRan])).then(function (results) {
    var problems = results.filter(function (p) { return p && p.html; });
    if (problems.length) return failStart(problems);
    return allIn();
  });

})();
