// A shared game's link: the recording in base64url after #r=. Links come back from wherever they
// were pasted, so the reader also takes the standard alphabet (+ and /), = padding, and the
// whole percent-encoded; anything else is no link of ours.
// A global of the page's script, which reads it (and so do the tests).
var UfoShareLink = (function () {
  'use strict';
  // The longest address every browser opens (one keeps to a mebibyte); a longer link is not offered.
  const MostLinkChars = 1 << 20;

  function encode(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes, or null for text that is no base64.
  function decode(text) {
    let plain;
    try {
      plain = decodeURIComponent(text);
    } catch (error) {
      return null;
    }
    const parts = /^([A-Za-z0-9+/_-]*)(={0,2})$/.exec(plain);
    if (!parts) return null;
    const digits = parts[1];
    // A lone last digit holds no whole byte; padding fills the last group exactly or not at all.
    if (digits.length % 4 === 1) return null;
    if (parts[2] && (digits.length + parts[2].length) % 4 !== 0) return null;
    let binary;
    try {
      binary = atob(digits.replace(/-/g, '+').replace(/_/g, '/'));
    } catch (error) {
      return null;
    }
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function fits(link) {
    return link.length <= MostLinkChars;
  }

  return { encode: encode, decode: decode, fits: fits, MostLinkChars: MostLinkChars };
})();
