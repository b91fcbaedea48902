// The pictures. The host sends the exact framebuffer's changed rows (a hidden canvas, one pixel
// a pixel, that the tests read) and the changed rows of the picture it scaled to the visible
// canvas's size in device pixels, which the browser then shows one to one.

function rows(heap, at, width, firstRow, rowCount) {
  return new ImageData(new Uint8ClampedArray(heap.buffer, at + firstRow * width * 4, rowCount * width * 4),
                       width, rowCount);
}

// `canvases`: the two canvas elements and their 2D contexts. `page.firstPresentAt`,
// `.lastPresentAt` and `.onPresent` are for measurements.
export function createPicture(page, canvases) {
  const { picture, framebuffer, pictureContext, framebufferContext } = canvases;
  return {
    present(heap, rgba, width, height, firstRow, rowCount) {
      if (framebuffer.width !== width) framebuffer.width = width;
      if (framebuffer.height !== height) framebuffer.height = height;
      framebufferContext.putImageData(rows(heap, rgba, width, firstRow, rowCount), 0, firstRow);
    },

    presentPicture(heap, rgba, width, height, firstRow, rowCount) {
      if (picture.width !== width || picture.height !== height) return;  // a new size follows
      pictureContext.putImageData(rows(heap, rgba, width, firstRow, rowCount), 0, firstRow);
      page.lastPresentAt = performance.now();
      if (!page.firstPresentAt) page.firstPresentAt = page.lastPresentAt;
      if (page.onPresent) page.onPresent(page.lastPresentAt);
    },
  };
}
