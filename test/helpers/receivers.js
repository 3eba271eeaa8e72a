'use strict';
// Objects of the SourceMap class that hold no record: the `this` of a subclass constructor that
// threw after super(). Node-API's receiver check lets them through to the native lookup.
const { SourceMap } = require('./addon.js');
const { bundle, texts } = require('./maps.js');

/** A fresh object of the class (or of `Base`, a subclass) without a record. */
function recordlessInstance(Base = SourceMap) {
  let captured;
  class Capturing extends Base {
    constructor() {
      super();
      captured = this;
      throw new Error('construction abandoned');
    }
  }
  try {
    Capturing.mergeMaps(texts(bundle));
  } catch (error) {
    if (error.message !== 'construction abandoned') throw error;
  }
  return captured;
}

module.exports = { recordlessInstance };
