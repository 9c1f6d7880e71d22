// Which bundle of the web page carries each asset: assets/manifest.txt names the assets,
// src/platform/web/delivery.txt the bundles (see there for the rules).
import {readFileSync} from 'node:fs';

// Lines without comments and blank lines, split into words, with their line numbers.
function wordLines(text) {
  return text.split('\n').map((line, index) => ({number: index + 1, words: line.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean)}))
      .filter((line) => line.words.length > 0);
}

// The asset names of the manifest, in its order.
export function readManifest(file) {
  return wordLines(readFileSync(file, 'utf8')).map(({number, words}) => {
    if (words.length !== 2 && words.length !== 3) {
      throw new Error(`${file}:${number}: expected "NAME SIZE [PIXELS]"`);
    }
    return words[0];
  });
}

function patternToRegExp(pattern) {
  const escaped = pattern.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '[^/]*').replace(/\?/g, '[^/]');
  return new RegExp(`^${escaped}$`);
}

// [{name, assets: [...]}] in delivery order; every asset lands in exactly one bundle.
export function assignBundles(deliveryFile, assets) {
  const order = [];
  const rules = [];
  let fallback = null;
  for (const {number, words} of wordLines(readFileSync(deliveryFile, 'utf8'))) {
    const [bundle, ...patterns] = words;
    if (patterns.length === 0) {
      throw new Error(`${deliveryFile}:${number}: bundle ${bundle} names no assets`);
    }
    if (!order.includes(bundle)) {
      order.push(bundle);
    }
    for (const pattern of patterns) {
      if (pattern === '*') {
        fallback = bundle;
      } else {
        rules.push({bundle, pattern, regexp: patternToRegExp(pattern), used: false});
      }
    }
  }
  if (order[0] !== 'start') {
    throw new Error(`${deliveryFile}: the first bundle must be "start"`);
  }
  const bundles = new Map(order.map((name) => [name, []]));
  for (const asset of assets) {
    const rule = rules.find((candidate) => candidate.regexp.test(asset));
    const bundle = rule ? rule.bundle : fallback;
    if (!bundle) {
      throw new Error(`${deliveryFile}: no bundle takes ${asset}`);
    }
    if (rule) {
      rule.used = true;
    }
    bundles.get(bundle).push(asset);
  }
  // Harmless (what it meant goes to the "*" bundle), but a sign the list is behind the game.
  const unused = rules.filter((rule) => !rule.used).map((rule) => rule.pattern);
  if (unused.length > 0) {
    console.warn(`${deliveryFile}: warning: no asset matches ${unused.join(' ')}`);
  }
  return order.map((name) => ({name, assets: bundles.get(name)})).filter((bundle) => bundle.assets.length > 0);
}
