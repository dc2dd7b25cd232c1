// Runs before the game's module starts, in its scope.
(function () {
  // Browsers keep sound off until the player touches, clicks or types: every such gesture
  // resumes the game's audio contexts (emscripten's OpenAL over Web Audio) that are waiting.
  // touchstart is not a gesture that may start sound, so it is the touch's end that does.
  function resumeAudio() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (context && context.audioCtx && context.audioCtx.state === 'suspended') context.audioCtx.resume();
    }
  }
  ['pointerup', 'touchend', 'mousedown', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });
  Module['resumeAudio'] = resumeAudio;

  // emscripten's OpenAL hands queued buffers (the music) to Web Audio from a timer, 40 times a
  // second by default, each time 100 ms ahead; a still puzzle then never rests. Four times a
  // second, 400 ms ahead, is as gapless (a sound started plays at once either way).
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    if (typeof AL === 'undefined') return;
    AL.QUEUE_INTERVAL = 250;
    AL.QUEUE_LOOKAHEAD = 0.4;
  });

  // Opening the browser's sound output takes a while: the page makes its audio context while
  // the module downloads (Module.audioContext), and OpenAL's first context is that one.
  var early = Module['audioContext'];
  var Native = window.AudioContext || window.webkitAudioContext;
  if (early && Native) {
    var Handed = function (options) {
      if (early) {
        var context = early;
        early = null;
        return context;
      }
      return new Native(options);
    };
    Handed.prototype = Native.prototype;
    window.AudioContext = Handed;
  }
})();
