// Makes each asset of the web page as small as it still looks the same: PNG pictures through
// pngquant (a palette of colours, kept only when pngquant rates it 80 or better out of 100 and
// it is smaller) and then optipng (lossless); fonts cut down to the characters the game writes
// (pyftsubset); everything else as it is. Also packs whole files for the road: gzip, as zopfli
// writes it (a few per cent smaller than zlib's best, read by every gzip reader). Results are
// kept in a cache folder under the hash of the input and the recipe, so a rebuild redoes only
// what changed.
import {execFile} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {promisify} from 'node:util';

import {designSizeChunk} from './picture_size.mjs';

const run = promisify(execFile);

// The game writes printable ASCII only (labels of numbers, mode names, "Move:" and the like).
const kFontCharacters = 'U+0020-007E';

// pngquant's exit codes for "kept the original": the result would be larger, or not good enough.
const kPngquantKept = [98, 99];

export class Shrinker {
  constructor({cacheDir, pngquant, optipng, pyftsubset, zopfli, jobs = 4}) {
    this.cacheDir = cacheDir;
    this.tools = {pngquant, optipng, pyftsubset, zopfli};
    this.free = jobs;
    this.queue = [];
    mkdirSync(cacheDir, {recursive: true});
  }

  // The bytes to ship for the asset `name` read from `file`.
  async shrink(name, file) {
    const input = readFileSync(file);
    const recipe = this.recipe(name);
    return recipe ? this.cached(recipe.id, input, (work) => recipe.make(file, work)) : input;
  }

  // `bytes` gzip-compressed.
  gzip(bytes) {
    return this.cached('gzip zopfli 5', bytes, async (work) => {
      const input = path.join(work, 'input');
      writeFileSync(input, bytes);
      await run(this.tools.zopfli, ['--i5', input]);
      return `${input}.gz`;
    });
  }

  // What `make` (given a work folder, resolving to the file it wrote) makes of `input` by the
  // recipe `id`, made once.
  async cached(id, input, make) {
    const key = createHash('sha256').update(id).update('\0').update(input).digest('hex');
    const cached = path.join(this.cacheDir, key);
    if (!existsSync(cached)) {
      await this.slot(async () => {
        const work = `${cached}.work`;
        rmSync(work, {recursive: true, force: true});
        mkdirSync(work);
        try {
          renameSync(await make(work), cached);
        } finally {
          rmSync(work, {recursive: true, force: true});
        }
      });
    }
    return readFileSync(cached);
  }

  recipe(name) {
    if (name.endsWith('.png')) {
      return {id: 'png 2 quality 80-100', make: (file, work) => this.png(file, work)};
    }
    if (name.endsWith('.ttf')) {
      return {id: `font 1 ${kFontCharacters}`, make: (file, work) => this.font(file, work)};
    }
    return null;
  }

  async png(file, work) {
    const quantized = path.join(work, 'quantized.png');
    try {
      await run(this.tools.pngquant, ['--quality=80-100', '--speed', '1', '--strip',
        '--skip-if-larger', '--force', '--output', quantized, file]);
    } catch (error) {
      if (!kPngquantKept.includes(error.code)) {
        throw error;
      }
      writeFileSync(quantized, readFileSync(file));
    }
    await run(this.tools.optipng, ['-quiet', '-o2', '-strip', 'all', quantized]);
    // The design size a denser picture declares survives the stripping: the game draws the
    // picture at that size (engine/picture_size.h), right after the header as it was.
    const declared = designSizeChunk(readFileSync(file));
    if (declared) {
      const bytes = readFileSync(quantized);
      const headerEnd = 8 + 25;  // signature, then IHDR: length, type, 13 bytes, CRC
      writeFileSync(quantized, Buffer.concat([bytes.subarray(0, headerEnd), declared, bytes.subarray(headerEnd)]));
    }
    return quantized;
  }

  async font(file, work) {
    const subset = path.join(work, 'subset.ttf');
    // Every layout feature and the old kerning table stay, so text is set as before.
    await run(this.tools.pyftsubset, [file, `--unicodes=${kFontCharacters}`, '--layout-features=*',
      '--notdef-outline', '--legacy-kern', `--output-file=${subset}`]);
    return subset;
  }

  // Runs `job` when one of the parallel slots is free.
  async slot(job) {
    if (this.free === 0) {
      await new Promise((resolve) => this.queue.push(resolve));
    } else {
      --this.free;
    }
    try {
      return await job();
    } finally {
      const next = this.queue.shift();
      if (next) {
        next();
      } else {
        ++this.free;
      }
    }
  }
}
