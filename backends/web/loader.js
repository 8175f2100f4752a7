// Loads the game and says plainly what failed when it cannot: the files come with the build's
// version, so that a cache never mixes two builds.
(function () {
  'use strict';
  var version = '@UFO_PAGE_VERSION@';
  var status = document.getElementById('status');
  function fail(html) {
    var box = document.getElementById('failure');
    box.innerHTML = html;
    box.hidden = false;
    document.getElementById('frame').hidden = true;
    status.textContent = 'The game could not start.';
    window.ufoFailure = box.textContent;
  }
  window.ufoFail = fail;
  var served = ' Check that the page\u2019s folder was copied whole (<code>index.html</code>, <code>ufo.js</code>, ' +
    '<code>ufo.wasm</code>, <code>ufo.data</code>, <code>ufo-data.js</code>) and reload.';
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
  function versioned(name) { return name + '?v=' + version; }
  function fetchOk(name) {
    return fetch(versioned(name)).then(function (response) {
      if (!response.ok) throw new Error(name + ': the server answered ' + response.status + ' ' + response.statusText);
      return response;
    }, function () {
      throw new Error(name + ': the server could not be reached');
    });
  }
  function failedFile(error) {
    fail('The game\u2019s file ' + error.message.replace(/&/g, '&amp;').replace(/</g, '&lt;') + '.' + served);
  }
  // Both big files are asked for at once; the scripts follow once the data is in.
  var wasm = fetchOk('ufo.wasm');
  var data = fetchOk('ufo.data').then(function (response) { return response.arrayBuffer(); });
  wasm.catch(function () {}); // reported when the script asks for it
  var Module = window.Module = {
    locateFile: function (name) { return versioned(name); },
    getPreloadedPackage: function () { return Module.ufoData; },
    instantiateWasm: function (imports, receive) {
      wasm.then(function (response) {
        if (WebAssembly.instantiateStreaming)
          return WebAssembly.instantiateStreaming(response.clone(), imports).catch(function () {
            return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
          });
        return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
      }, function (error) {
        failedFile(error);
        throw error;
      }).then(function (result) {
        receive(result.instance, result.module);
      }, function (error) {
        if (!window.ufoFailure)
          fail('The game\u2019s program <code>ufo.wasm</code> is damaged or was built for another page: ' +
            String(error.message || error).replace(/</g, '&lt;') + '.' + served);
      });
      return {};
    }
  };
  function script(name, then) {
    var element = document.createElement('script');
    element.src = versioned(name);
    element.onload = then;
    element.onerror = function () {
      fail('The game\u2019s script <code>' + name + '</code> could not be loaded.' + served);
    };
    document.body.appendChild(element);
  }
  data.then(function (bytes) {
    Module.ufoData = bytes;
    script('ufo-data.js', function () { script('ufo.js'); });
  }, failedFile);
  // Offline play: the worker keeps this build's files (only where the browser allows workers).
  if ('serviceWorker' in navigator && window.isSecureContext)
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('ufo: no offline play: ' + error.message);
      });
    });
})();
