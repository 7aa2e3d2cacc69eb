// The pictures in docs/ are the real windows as they look now: each is shown
// offscreen in the state its page describes, grabbed, and compared with its
// file pixel for pixel. A change of the look fails here until the pictures
// are made again: bash scripts/screenshots.sh (which runs this program with
// TV_WRITE_SCREENSHOTS=1, so that it writes them instead).

#include "apps/kit-gallery/gallery.h"
#include "support.h"

using namespace powershell_test;

class ScreenshotsTest : public QObject {
    Q_OBJECT

    // Writes `picture` as docs/NAME, or compares it with that file.
    static void matches_docs(const QImage& picture, const QString& name) {
        const QString path = QStringLiteral(TV_SOURCE_DIR "/docs/") + name;
        const QImage grabbed = picture.convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("TV_WRITE_SCREENSHOTS")) {
            QVERIFY2(grabbed.save(path), qPrintable(path));
            return;
        }
        const QImage committed = QImage(path).convertToFormat(QImage::Format_RGB32);
        const QByteArray stale = "docs/" + name.toUtf8() +
                                 " is not what the window shows now: run bash "
                                 "scripts/screenshots.sh and commit the picture";
        QVERIFY2(!committed.isNull(), stale.constData());
        QCOMPARE(committed.size(), grabbed.size());
        QVERIFY2(committed == grabbed, stale.constData());
    }

    static QImage grab_of(QWidget* root) {
        settle(root);
        return root->grab().toImage();
    }

  private slots:
    // README: the generator window after Generate, the first task's script shown.
    void generator_after_generate() {
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        matches_docs(grab_of(g->app.root), QStringLiteral("powershell.png"));
    }

    // docs/accessibility.md: the focus on a task card, chosen from the keyboard.
    void keyboard_focus_on_a_card() {
        auto g = open_active_window();
        QVERIFY(g);
        for (int i = 0; i < 4; ++i)
            key(*g, Qt::Key_Down);
        key(*g, Qt::Key_Space);
        matches_docs(grab_of(g->app.root), QStringLiteral("keyboard.png"));
    }

    // README: the kit gallery at its default size.
    void kit_gallery() {
        ui::App app(
            QStringLiteral("Kit Gallery"),
            QStringLiteral("Every element of the desktop kit, as the family's tools show it."));
        fill_gallery(app);
        app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        // As it opens for a reader who has not pressed a key yet.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        matches_docs(grab_of(app.root), QStringLiteral("kit-gallery.png"));
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
