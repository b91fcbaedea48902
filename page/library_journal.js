// The program's side of the page's journal: a finished run, as one CSV row, goes to the page's
// script (page/script/journal.js, through boundary.js), which keeps it; the row names the pupil
// and the computer the page gives.
mergeInto(LibraryManager.library, {
  poplab_journal_keep: function (experiment, experimentSize, row, rowSize) {
    Module.poplabImports.journalKeep(UTF8ToString(experiment, experimentSize), UTF8ToString(row, rowSize));
  },
  poplab_journal_who__deps: ['malloc'],
  poplab_journal_who: function () {
    var who = String(Module.poplabImports.journalWho());
    var size = lengthBytesUTF8(who) + 1;
    var at = _malloc(size);
    if (at) stringToUTF8(who, at, size);
    return at;
  },
});
