// The manual's window: the shipped page at its contents, in-page links, the caption in the language
// in force, and planted files under the page's name or named by the page, which must neither hang
// the window nor fill the memory.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <functional>

#include "core/language/language.h"
#include "gui/main/helpwindow.h"
#include "support/temphome.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the help window on pages laid out in a temporary home folder and checks what its browser
// shows. The helpers plant symbolic links and FIFOs there, and a free function finds the place to
// click for a given text. The tests cover the shipped manual and its links, the caption, pages
// that must be refused with a reason, and pictures named by a page. ShowContents reports by its
// result whether the page was taken; on refusal the browser holds the explanation instead.
class HelpWindowTest : public CTempHomeTest {
protected:
    // The active language is shared by the whole test process and would carry over into the next
    // test.
    void TearDown() override { ResetActiveLanguage(); }

    QString page() const { return home.file(QStringLiteral("Momentrix.html")); }

    void link(const QString& target, const QString& name) const {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(home.file(name)).constData()),
            0);
    }
    // Opening a FIFO for plain reading blocks until a writer appears, and there is none here: a
    // reader that opens before checking the file type would hang.
    void fifo(const QString& name) const {
        ASSERT_EQ(::mkfifo(QFile::encodeName(home.file(name)).constData(), 0600), 0);
    }
};

// The point on the view where the text first appears, as the user would click it.
QPoint WhereTextIs(QTextBrowser& browser, const QString& text) {
    // The search starts at the top of the document, so it finds the entry in the contents before
    // the section heading further down.
    const QTextCursor found = browser.document()->find(text);
    if (found.isNull())
        return {};
    // Aims at the middle character, away from the edges of the link: a match from 10 to 20 gives
    // position 15. cursorRect counts in viewport coordinates, which is why the caller clicks the
    // viewport and not the browser.
    QTextCursor middle(browser.document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    return browser.cursorRect(middle).center();
}

} // namespace

TEST_F(HelpWindowTest, ShowsTheManualAtItsContentsAndFollowsItsInPageLinks) {
    home.copyShipped(QStringLiteral("Momentrix.html"));
    CHelpWindow help;
    ASSERT_TRUE(help.ShowContents(page()));
    help.show();
    // The scroll positions and the click point depend on the layout at the window's real size, so
    // the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    CHelpBrowser& browser = *help.browser();
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Начало измерений")));
    // At the contents, the top of the page.
    const int top = browser.verticalScrollBar()->value();
    // Compared with a tenth of the scroll range and not with 0, as the contents may start a little
    // below the top edge.
    EXPECT_LT(top, browser.verticalScrollBar()->maximum() / 10);

    const QPoint problems = WhereTextIs(browser, QStringLiteral("Если что-то не так"));
    ASSERT_FALSE(problems.isNull());
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, problems);
    // The jump is measured from the earlier position, and the wait leaves up to 10 seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.verticalScrollBar()->value() > top + 100; }, 10000));
    // Still the manual, not an empty page loaded in its place.
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Начало измерений")));
}

TEST_F(HelpWindowTest, TheCaptionFollowsTheLanguageInForce) {
    home.copyShipped(QStringLiteral("eng.lng"));
    home.copyShipped(QStringLiteral("rus.lng"));
    // Built before the language is applied: the caption must change in a window that already
    // exists.
    CHelpWindow help;
    ApplyLanguage(0);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help"));
    ApplyLanguage(1);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Справка"));
}

// Under the page's own name: nothing that is not a regular file of sane size is read, and the
// window says why instead of waiting.
TEST_F(HelpWindowTest, RefusesAPageThatIsNoRegularFileOrTooLarge) {
    // Each case plants its own file under the page's name and gives a piece of the reason the
    // window must show.
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"missing", [] {}, "No such file"},
        {"FIFO", [&] { fifo(QStringLiteral("Momentrix.html")); }, "not a regular file"},
        {"link to /dev/zero", [&] { link(QStringLiteral("/dev/zero"), QStringLiteral("Momentrix.html")); },
         "not a regular file"},
        {"folder", [&] { ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("Momentrix.html"))); },
         "not a regular file"},
        {"sparse 4 GB",
         [&] {
             QFile big(page());
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             // resize only sets the length, so the file takes almost no disk space. The cast comes
             // before the shift because 4 << 30 does not fit into an int.
             ASSERT_TRUE(big.resize(qint64(4) << 30));
         },
         "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before planted: remove deletes a file, a FIFO or the link itself,
        // not its target; a folder needs the second call. For the first case both find nothing.
        QFile::remove(page());
        QDir(page()).removeRecursively();
        c.plant();
        CHelpWindow help;
        EXPECT_FALSE(help.ShowContents(page()));
        const QString shown = help.browser()->toPlainText();
        // The message begins the same way in all cases; only the reason after it differs.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Файл справки не найден: "))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.reason))) << shown.toStdString();
    }
}

// Pictures the page names come only from the page's folder, and only regular files of sane size.
TEST_F(HelpWindowTest, TakesThePicturesOfThePageOnlyFromRegularFilesOfItsFolder) {
    // The same valid picture is saved inside and outside the page's folder, so the outside one can
    // be refused only for its place.
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(home.file(QStringLiteral("dot.png"))));
    QTemporaryDir outside;
    ASSERT_TRUE(dot.save(outside.filePath(QStringLiteral("away.png"))));
    link(QStringLiteral("/dev/zero"), QStringLiteral("zero.png"));
    // The link lies in the page's folder, its target does not: a check of the name alone would let
    // it through.
    link(outside.filePath(QStringLiteral("away.png")), QStringLiteral("away-link.png"));
    fifo(QStringLiteral("fifo.png"));
    {
        QFile big(home.file(QStringLiteral("big.png")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(4) << 30));
    }
    // Climbs out of the page's folder by a relative path; it reaches the picture only if both
    // temporary folders have the same parent.
    const QString awayRelative =
        QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/away.png");
    const QStringList refused{QStringLiteral("/dev/zero"),
                              QStringLiteral("file:///dev/zero"),
                              QStringLiteral("zero.png"),
                              QStringLiteral("fifo.png"),
                              QStringLiteral("big.png"),
                              QStringLiteral("away-link.png"),
                              outside.filePath(QStringLiteral("away.png")),
                              awayRelative,
                              QStringLiteral("http://127.0.0.1:9/dot.png")};
    QByteArray html = "<html><body><a name=\"contents\"></a><p>Pictures</p>";
    // The good picture comes last, after all those that must be refused.
    for (const QString& name : refused + QStringList{QStringLiteral("dot.png")})
        html += "<img src=\"" + name.toUtf8() + "\">";
    html += "</body></html>";
    home.write(QStringLiteral("Momentrix.html"), html);

    CHelpWindow help;
    ASSERT_TRUE(help.ShowContents(page()));
    help.show();
    // Showing the page makes the browser ask for its pictures by itself, so a read that blocks or
    // does not end would already show here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    CHelpBrowser& browser = *help.browser();
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Pictures")));
    // Asked directly as well; toByteArray is empty both for an invalid result and for one without
    // data.
    for (const QString& name : refused)
        EXPECT_TRUE(browser.loadResource(QTextDocument::ImageResource, QUrl(name)).toByteArray().isEmpty())
            << name.toStdString();
    // The counterpart to the refusals: a browser that refused all pictures would pass the loop
    // above but fail here.
    const QVariant shown =
        browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("dot.png")));
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(QImage::fromData(shown.toByteArray()).size(), QSize(4, 4));
}
