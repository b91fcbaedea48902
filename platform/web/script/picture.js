// The picture: the host sends the changed bands of the picture it scaled to the visible canvas's
// size in device pixels, which the browser then shows one to one. Only a band's own columns are
// put: the rest of its rows in the program's memory may hold another picture.

function rows(heap, at, width, rowCount) {
  return new ImageData(new Uint8ClampedArray(heap.buffer, at, rowCount * width * 4), width, rowCount);
}

// `picture`: the canvas element, `pictureContext` its 2D context. `page.firstPresentAt`,
// `.lastPresentAt` and `.onPresent` are for measurements.
export function createPicture(page, picture, pictureContext) {
  function presented() {
    page.lastPresentAt = performance.now();
    if (!page.firstPresentAt) page.firstPresentAt = page.lastPresentAt;
    if (page.onPresent) page.onPresent(page.lastPresentAt);
  }

  return {
    presentPicture(heap, rgba, width, height, firstRow, rowCount, left, columnCount) {
      if (picture.width !== width || picture.height !== height) return;  // a new size follows
      pictureContext.putImageData(rows(heap, rgba, width, rowCount), 0, firstRow, left, 0, columnCount,
                                  rowCount);
      presented();
    },

    // The whole picture of one colour (0xRRGGBB): an opaque colour fills to exactly its bytes.
    fillPicture(rgb, width, height) {
      if (picture.width !== width || picture.height !== height) return;
      pictureContext.fillStyle = '#' + (0x1000000 | rgb).toString(16).slice(1);
      pictureContext.fillRect(0, 0, width, height);
      presented();
    },
  };
}
