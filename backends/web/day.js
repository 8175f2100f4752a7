// The day's landscape on the page: "Today's landscape" and the link #d=YYYY-MM-DD play the landscape
// every player gets on that date; after the game, "Share this game" gives the day, the result and
// the replay's link as one line of text, and the page keeps the player's best result of each day.
(function () {
  'use strict';
  var page = Module.ufoPage;
  var todayButton = document.getElementById('today');
  var dayBox = document.getElementById('day');
  var bestLine = document.getElementById('today-best');
  var status = document.getElementById('status');
  var DayLink = /^#d=(.*)$/;
  var StoreKey = 'ufo-day-best:';

  var day = {
    // The day being played ('' for the clock's game), and how its game went.
    date: '',
    result: null,
    refusal: '',

    // The link's day as text for the game's side, which checks it; 0 for none.
    asked: function (out, capacity) {
      var match = DayLink.exec(location.hash);
      if (!match) return 0;
      var text = decodeURIComponent(match[1]).slice(0, capacity - 1);
      for (var i = 0; i < text.length; i++) HEAPU8[out + i] = text.charCodeAt(i) < 128 ? text.charCodeAt(i) : 63;
      HEAPU8[out + text.length] = 0;
      return 1;
    },
    starts: function (date, title) {
      day.date = date;
      document.title = title;
      showBest();
    },
    // A link's day the game does not know: the clock's game is played, and the address loses it.
    refused: function (date, why) {
      // Short enough for the status line beside the buttons.
      day.refusal = 'No day ' + date + ' ' + why + '.';
      page.diagnostics.push('ufo: the link\'s day cannot be played: ' + day.refusal);
      history.replaceState(null, '', location.pathname + location.search);
    },

    resultText: resultText,
    better: better,
    best: best,
    keep: keep,
    today: localToday
  };

  // The player's own date, as their clock tells it.
  function localToday() {
    var now = new Date();
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    return now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate());
  }

  // { landed: true, fuel: N } or { landed: false } (a crash).
  function resultText(result) {
    return result.landed ? 'landed with ' + result.fuel + ' l left' : 'crashed';
  }
  // A landing beats a crash; of two landings, the one with more fuel left.
  function better(a, b) {
    if (!b) return true;
    if (a.landed !== b.landed) return a.landed;
    return a.landed && a.fuel > b.fuel;
  }
  // The best kept for a date, or null; storage the browser refuses keeps nothing.
  function best(date) {
    try {
      var kept = JSON.parse(localStorage.getItem(StoreKey + date) || 'null');
      return kept && typeof kept.landed === 'boolean' ? { landed: kept.landed, fuel: kept.fuel | 0 } : null;
    } catch (error) {
      return null;
    }
  }
  function keep(date, result) {
    if (!better(result, best(date))) return;
    try {
      localStorage.setItem(StoreKey + date, JSON.stringify(result));
    } catch (error) {
      // Nothing kept: the game itself is unharmed.
    }
  }
  function showBest() {
    var kept = best(localToday());
    bestLine.textContent = kept ? 'best: ' + (kept.landed ? kept.fuel + ' l left' : 'crashed') : '';
  }

  // The result is known at the touchdown: a landing as its last picture stays, a crash as its
  // pieces fly. It is kept at once, since a landing's next key may start the next game.
  function noteResult(result) {
    if (!day.date || day.result) return;
    day.result = result;
    keep(day.date, result);
    showBest();
  }
  var showEnded = page.showEnded;
  page.showEnded = function (title) {
    showEnded(title);
    noteResult({ landed: true, fuel: Module._WebFuelLeft() });
    // The line is the status's now.
    dayBox.classList.add('tight');
  };
  // The best of today is read once the first picture is out: the browser's storage can take a
  // few milliseconds to open, which the start need not wait for.
  var bestRead = false;
  var scene = page.scene;
  page.scene = function (which, lines) {
    scene(which, lines);
    if (!bestRead) {
      bestRead = true;
      setTimeout(function () { if (!day.date) showBest(); }, 0);
    }
    if (page.gameScene === 'crashed') noteResult({ landed: false });
  };
  var openCanvas = page.openCanvas;
  page.openCanvas = function (rgba, width, height) {
    var opened = openCanvas(rgba, width, height);
    if (opened && day.refusal) {
      status.textContent = day.refusal;
      dayBox.classList.add('tight');
    }
    return opened;
  };
  // What "Share this game" gives for a day's game: a line to paste anywhere.
  page.shareText = function (link) {
    if (!day.date || page.exitCode !== 0) return link;
    var how = day.result ? resultText(day.result) : 'ended the flight before touching down';
    return 'Ufo, the landscape of ' + day.date + ': ' + how + '. ' + link;
  };

  // Today's landscape starts the page again on its link; the page starts again on a new link by
  // itself, and on the same one here.
  todayButton.addEventListener('mousedown', function (event) { event.preventDefault(); });
  todayButton.addEventListener('click', function () {
    var link = '#d=' + localToday();
    if (location.hash === link) location.reload();
    else location.hash = link;
  });

  Module.ufoDay = day;
})();
