/*
 * Drives the fixture library dialog from its select page through the online, download and error
 * pages, and checks what reaches the project and its undo stack. The fixture serves a small online
 * library over loopback HTTP, builds the local library beside it and opens each dialog as a child
 * of one host window. Clicks and key presses go to the real widgets, so layout and event
 * processing must be done before a row is hit. The later tests work on the selection model
 * directly, covering its flags, its stored settings and the order of its keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeView>

#include "app/zelvo_app_engine.h"
#include "appengine/services/library_services.h"
#include "appengine/style/zelvo_style.h"
#include "fixture_commands_test_support.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/fixture_library_model.h"
#include "fixture_library/online_fixture_library.h"
#include "helper_context_test_support.h"
#include "helper_look_test_support.h"
#include "helpers/fixture_library/fixture_library_errors_page.h"
#include "helpers/fixture_library/fixture_model_helper.h"
#include "helpers/fixture_library/fixture_model_helper_model.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "helpers/fixture_library/online_fixture_models_page.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "kit_test_support.h"
#include "korvel_widgets/input/search_field.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "loopback_http_server.h"
#include "models/fixture_library_errors_model.h"
#include "models/fixture_library_items.h"
#include "models/fixture_library_tree_model.h"
#include "models/online_fixture_library_model.h"
#include "output/function.h"
#include "project/application_folders.h"
#include "project/edition_constants.h"
#include "project/gui_features.h"
#include "review_pictures.h"
#include "url_open_recorder.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace fixture_model_helper_test {
namespace {

using namespace fixture_commands_test;

// Library types of the generic manufacturer that the system library ships.
constexpr FixtureModelKey DIMMER_KEY(0, 900, 0);
// The project does not hold this type at the start, which makes it the usual candidate for an
// addition, in contrast to the dimmer, which a patched fixture uses.
constexpr FixtureModelKey RGB_KEY(0, 901, 0);
// Types of a maker the tests add to the library, and a generic DALI type.
constexpr uint16_t ACME = 3;
// Maker 3 has a higher number than the generic maker 0, yet this key sorts before the generic
// dimmer and RGB keys. Several expectations below rely on that order.
constexpr FixtureModelKey WASH_LIGHT_KEY(ACME, 30, 0);
constexpr FixtureModelKey GENERIC_DALI_KEY(0, 950, 0);
// Types the fake online library offers.
constexpr FixtureModelKey FLOOD_KEY(ACME, 20, 0);
// Its definition is served with two patch groups, so it is imported by a download but not
// selected, unlike the flood.
constexpr FixtureModelKey TWIN_KEY(ACME, 21, 0);
// Its request is accepted and never answered, which holds the download page open long enough to
// act on it.
constexpr FixtureModelKey SLOW_KEY(ACME, 22, 0);
constexpr FixtureModelKey ONLINE_DALI_KEY(ACME, 23, 0);

// Compared with the whole request target, whereas the definition files are matched by the end of
// their path.
const QString ServedIndex = QStringLiteral("/fixture_library/v4/fixtures/fixture_index.sqlite");
// What the online library remembers of the files it fetched at start-up.
const QStringList EntityTagKeys = {QStringLiteral("/fixtures/fixture_index.sqlite"),
                                   QStringLiteral("/fixtures/functions.txt"),
                                   QStringLiteral("/fixtures/manufacturers.txt"),
                                   QStringLiteral("/fixtures/colours.txt"),
                                   QStringLiteral("/fixtures/huecomponents.txt")};

// manuId, modelId, modeId, name, file name, class
using OnlineRow = std::tuple<int, int, int, QString, QString, int>;

// Builds a real SQLite file in the folder and returns its bytes, ready to be sent as a response
// body. The file name is fixed and the table is created without a check for an existing one, so a
// folder serves for one call.
QByteArray servedIndexBytes(const QString& folder, const std::vector<OnlineRow>& rows)
{
    const QString path = folder + QStringLiteral("/served.sqlite");
    // A named connection keeps this database apart from the default connection that other code may
    // be using.
    const QString connection = QStringLiteral("fixture_model_helper_test_index");
    {
        // The database handle and the query live in an inner block so that both are gone before
        // removeDatabase() runs. Qt warns about a connection still in use otherwise, and queries
        // on it stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // EXPECT is used in this function because ASSERT returns without a value, which does not
        // compile where a value must be returned.
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, "
                                              "name TEXT, filename TEXT, revision INTEGER, generatorRev INTEGER, "
                                              "class INTEGER, modeName TEXT)")));
        for (const auto& [manu, model, mode, name, file, modelClass] : rows) {
            // Six placeholders take the tuple's fields in order. Both revision columns are the
            // literal 1 and sit between the file name and the class, so the class is the sixth
            // bound value but the eighth column.
            query.prepare(QStringLiteral("INSERT INTO fixtures VALUES (?, ?, ?, ?, ?, 1, 1, ?, '')"));
            for (const QVariant& value :
                 {QVariant(manu), QVariant(model), QVariant(mode), QVariant(name), QVariant(file), QVariant(modelClass)})
                query.addBindValue(value);
            EXPECT_TRUE(query.exec());
        }
        // Closed before the file is read back, so that the bytes are those of a finished database.
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A definition file as the server sends it: one patch group, or two.
QByteArray definition(const FixtureModelKey& key, const char* name, const char* uuid, bool twoGroups)
{
    // The three key numbers are written into the text from the same constant the tests look the
    // type up by, so a file imported after a download is found under that key.
    QByteArray text = "version = 4\nfixture = " + QByteArray(name) + "\nmanuid = " + QByteArray::number(key.manufacturerId())
        + "\nmodelid = " + QByteArray::number(key.modelId()) + "\nmodeid = " + QByteArray::number(key.modeId())
        + "\nuuid = " + uuid + "\nclass = led\ndimensions = 200x200\n\n"
        + "element = Head\npatchgroup = head\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
    // The second element has a patch group name of its own, "base" beside "head". That gives the
    // type two patch groups, and the download test expects patchGroupTotals() to hold two entries.
    if (twoGroups)
        text += "element = Base\npatchgroup = base\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
    return text;
}

// The application's deployment setting that names the online library's server, set for as
// long as it lives and put back afterwards.
class OnlineLibraryAddress
{
public:
    // Takes note of the old address and of the stored tags before the online library can fetch
    // from the test server. It must therefore be constructed before that library.
    explicit OnlineLibraryAddress(const QString& url)
    {
        QSettings settings{QString(EditionConstants::organisationName), QString(EditionConstants::settingsSystemName)};
        if (settings.contains(Key))
            m_previous = settings.value(Key);
        // An empty optional afterwards means that the setting did not exist, which the destructor
        // answers by removing the key rather than writing an empty value.
        settings.setValue(Key, url);
        // One entry is pushed per key, in list order, so m_tags[i] belongs to EntityTagKeys[i] in
        // the destructor. A missing setting yields the invalid default QVariant and still takes up
        // its place.
        for (const QString& key : EntityTagKeys)
            m_tags.push_back(VersionedSettings::instance().value(key, QVariant(), false));
    }
    // Puts back both the address and the tags. Tags left over from the test server would otherwise
    // be remembered as belonging to files from the real address.
    ~OnlineLibraryAddress()
    {
        QSettings settings{QString(EditionConstants::organisationName), QString(EditionConstants::settingsSystemName)};
        if (m_previous)
            settings.setValue(Key, *m_previous);
        else
            settings.remove(Key);
        for (int i = 0; i < EntityTagKeys.size(); ++i) {
            // An invalid value marks a tag that was absent at construction, so the key is removed
            // instead of being stored.
            if (m_tags[size_t(i)].isValid())
                VersionedSettings::instance().setValue(EntityTagKeys[i], m_tags[size_t(i)]);
            else
                VersionedSettings::instance().remove(EntityTagKeys[i], false);
        }
    }
    // A copy would restore the settings twice, the first time while the original object is still
    // meant to hold them.
    OnlineLibraryAddress(const OnlineLibraryAddress&) = delete;
    OnlineLibraryAddress& operator=(const OnlineLibraryAddress&) = delete;

private:
    inline static const QString Key = QStringLiteral("deployment/makerWebServiceUrl");
    std::optional<QVariant> m_previous;
    std::vector<QVariant> m_tags;
};

// The first row, at any depth, whose text is the name.
QModelIndex findRow(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = {})
{
    // Walks the first column depth first and tests a row before its children. With "Acme Lights"
    // holding "Flood", a search for "Flood" looks at the maker, goes down into it and stops there,
    // before the next maker is visited.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
        if (const QModelIndex found = findRow(model, name, index); found.isValid())
            return found;
    }
    // An invalid index tells the caller that nothing matched. It is also the value the recursion
    // tests before it moves on to the next sibling.
    return {};
}

// Lists only the direct children of the parent, in the order the given model presents them. A
// proxy therefore yields its sorted and filtered rows.
QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data().toString();
    return texts;
}

// Clicks the centre of a row as a user would. A failed ASSERT leaves only this helper, not the
// calling test, so callers still check the effect of the click.
void clickRow(QAbstractItemView* view, const QModelIndex& index)
{
    ASSERT_TRUE(index.isValid());
    // Scrolling comes before the rectangle is taken, because the position of a row changes with
    // the scroll offset and a click outside the viewport would miss it.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    ASSERT_FALSE(rect.isEmpty());
    // Item views receive their mouse events on the viewport, and visualRect() is given in its
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Clicks the row's card action button, found where the delegate's card puts it.
void clickRowAction(QAbstractItemView* view, AbstractZelvoItemDelegate* delegate, const QModelIndex& index, int action)
{
    // There is no scrolling here, so the row has to be in view already.
    const QRect rect = view->visualRect(index);
    QStyleOptionViewItem option;
    // Carries over the viewport's palette, font and state, so that the delegate builds its card
    // from the same basis as when it paints.
    option.initFrom(view->viewport());
    option.rect = rect;
    option.widget = view;
    const CardStyle card = delegate->rowOptions(option, index);
    QPoint at;
    // Probes the row at mid height from right to left and stops at the first pixel that belongs to
    // the wanted action. That pixel lies on the button's right edge, so the click goes two pixels
    // further in: a hit at x = 280 clicks at 278.
    for (int x = rect.right(); x > rect.left() && at.isNull(); --x) {
        if (ZelvoStyle::hitTestRowAction(card, QPoint(x, rect.center().y())).first == action)
            at = QPoint(x - 2, rect.center().y());
    }
    ASSERT_FALSE(at.isNull()) << "no such button on the row";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Spins the event loop until the condition holds or the time is up, since timers, sockets and
// queued calls of this thread make no progress otherwise. The condition is evaluated repeatedly
// and once more at the end, so it must not have side effects.
bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The fixture libraries of the application, made from its folders as an application engine
// makes them: the local library with the tree its views show, the online one and the errors
// of loading.
struct FixtureLibraries
{
    // The online library takes the server address in the initialiser list, so the deployment
    // setting has to be in place before this object is created.
    FixtureLibraries()
        : library(systemFolder(), userFolder(), ZelvoAppEngine::downloadsFolder())
        , online(EditionConstants::makerWebServiceUrl(), systemFolder(), userFolder(),
                 ZelvoAppEngine::downloadsFolder())
    {
        // The tree model is handed over before loading starts, so it is already attached when the
        // library reads its files.
        library.setLibraryModel(std::make_unique<FixtureLibraryTreeModel>(&library));
        MultipleAnnotatedMessageHandler handler;
        library.loadLibrary(&handler);
        // The handler is local and collects messages during the load, so they are passed on here
        // before it goes out of scope.
        errors.setErrors(handler.messages());
    }

    static QString systemFolder()
    {
        return ApplicationFolders::applicationDataFolder(QStringLiteral("system_library"));
    }
    static QString userFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" +
               QString(EditionConstants::organisationName) + "/" + QString(EditionConstants::productName);
    }

    FixtureLibrary library;
    OnlineFixtureLibrary online;
    FixtureLibraryErrorsModel errors;
    // Holds pointers to the three members above it. They stay valid only while this object exists
    // at its address, and a dialog opened with these services must be gone before it.
    const LibraryServices services{LibraryServices::Members{
        .fixtureLibrary = &library, .onlineFixtureLibrary = &online, .fixtureLibraryErrors = &errors}};
};

// The fixture commands' project (bar, spot and DALI dimmer types) with a generic 8-bit
// dimmer type that a fixture uses, a library that also holds a wash light of a maker "Acme
// Lights" and a generic DALI type, and an online library on a loopback server that offers a
// flood (one patch group), a twin bar (two), a slow type whose file never comes, and a DALI
// type. The helper reads the libraries alone and edits through an editing context: no engine
// is built.
class FixtureModelHelperTest : public FixtureCommandsTest
{
protected:
    void buildEditingContext() override { context = std::make_unique<helper_context_test::EditingContextFixture>(); }

    // The order matters. The index bytes exist before the server answers, the address is set
    // before the online library reads it, and the project is set up before its types are marked as
    // used and shown.
    void SetUp() override
    {
        ASSERT_TRUE(served.isValid());
        // The last row has a different class from the other three. It is the one that the DALI
        // feature filter hides.
        index = servedIndexBytes(served.path(), {
                                                    {ACME, 20, 0, QStringLiteral("Flood"), QStringLiteral("flood.txt"), 4},
                                                    {ACME, 21, 0, QStringLiteral("Twin Bar"), QStringLiteral("twin.txt"), 4},
                                                    {ACME, 22, 0, QStringLiteral("Slow"), QStringLiteral("slow.txt"), 4},
                                                    {ACME, 23, 0, QStringLiteral("Ballast"), QStringLiteral("ballast.txt"), 9},
                                                });
        // The handler reads the index member on each request. Anything not listed gets a 404,
        // including the text files named in the tag list, and the online library still has to open
        // its index.
        server.setHandler([this](net_test::ReceivedRequest& request) {
            const QString target = QString::fromLatin1(request.target);
            if (target == ServedIndex)
                request.respond(200, index);
            else if (target.endsWith(QLatin1String("/acme_lights/flood.txt")))
                request.respond(200, definition(FLOOD_KEY, "Flood", "{1d5e3a52-1b7e-4f43-9b7e-0d6a3c1e2f01}", false));
            else if (target.endsWith(QLatin1String("/acme_lights/twin.txt")))
                request.respond(200, definition(TWIN_KEY, "Twin Bar", "{1d5e3a52-1b7e-4f43-9b7e-0d6a3c1e2f02}", true));
            else if (target.endsWith(QLatin1String("/acme_lights/slow.txt")))
                ; // left unanswered
            else
                request.respond(404);
        });
        // The port is taken from the running server, so no fixed port has to be free on the
        // machine.
        address = std::make_unique<OnlineLibraryAddress>(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        FixtureCommandsTest::SetUp();
        libraries = std::make_unique<FixtureLibraries>();
        // The index arrives over HTTP, so events must be processed until it is open. Without this
        // wait the online page could be opened while its tree is still empty.
        ASSERT_TRUE(waitFor([this] { return libraries->online.isIndexOpen(); }));

        FixtureLibrary& library = libraries->library;
        // The tests depend on the shipped system library. Stopping here gives a clear message
        // instead of many failures further on.
        ASSERT_NE(library.findFixtureModel(DIMMER_KEY), nullptr) << "the system library's generic dimmer";
        // The maker is registered before its wash light, so that the type has a named parent,
        // "Acme Lights", for the tree to show.
        library.addManufacturer({ACME, FixtureLibraryTypes::Manufacturer::NO_ESTA_ID, QStringLiteral("Acme Lights")});
        library.addFixtureModel(libraryType(WASH_LIGHT_KEY, QStringLiteral("Wash Light"), ModelClassLed),
                                LibrarySource::Downloaded, QString());
        library.addFixtureModel(libraryType(GENERIC_DALI_KEY, QStringLiteral("DALI Ballast"), ModelClassDali),
                                LibrarySource::Downloaded, QString());
        // Rebuilt once, after the last addition, so that the search and generic views find the
        // added types.
        library.libraryModel()->rebuild();
        // The type is created first because its id is needed to patch a fixture with it on the
        // next step.
        inContext([this] {
            dimmerType = addType(DIMMER_KEY, QStringLiteral("Dimmer 8-bit"), ModelClassConventional, {{{0, 1}}});
        });
        addPatchedFixture(dimmerType, 1, 1);
        // Refreshes the usage data after the project has changed. The patched fixture is what
        // makes the dimmer type count as used, and so impossible to deselect.
        inContext([] { UsageTracker::activateProject(); });
        // As a project opens: the library takes the project's own types in.
        library.activateProject();
        // The dialogs are children of this window, and the tests check what is visible and type
        // into fields, so the window is shown and active before the first one opens.
        ASSERT_TRUE(kit_test::showActive(&host));
    }

    // The libraries go before the address object. Its destructor restores the stored tags, and an
    // online library still alive at that point could write new ones over them.
    void TearDown() override
    {
        FixtureCommandsTest::TearDown();
        libraries.reset();
        address.reset();
    }

    // Makes the smallest type the tests need: one element with one patch point and one parameter.
    // Name, key and class are the parts the tests tell such types apart by.
    static FixtureModel libraryType(FixtureModelKey key, const QString& name, int32_t modelClass)
    {
        FixtureModel type;
        type.spec.key = key;
        type.spec.name = name;
        type.spec.modelClass = modelClass;
        type.elements.resize(1);
        type.elements[0].patchPoints = {{0, 1}};
        type.elements[0].parameters[1] = Parameter();
        return type;
    }

    // Creates the feature object on first use and edits the same one afterwards, so a test can
    // switch the state several times. The tests set it before they open a dialog.
    static void setDaliFeature(GuiFeatures::State state)
    {
        inContext([state] {
            if (!Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID))
                addNewObject(GuiFeatures::OBJECT_ID, new GuiFeatures());
            Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(GuiFeature::Dali), state);
        });
    }

    // The caller owns the dialog although the host is its parent. Deleting it first is fine in Qt,
    // because a child detaches from its parent when destroyed.
    std::unique_ptr<FixtureModelHelper> openHelper()
    {
        auto helper = std::make_unique<FixtureModelHelper>(context->helperContext(libraries->services), &host);
        helper->show();
        // Lets the show and layout events run. Row rectangles taken before that would not match
        // what a click hits.
        QCoreApplication::processEvents();
        return helper;
    }

    static SelectFixtureModelsPage& selectPage(FixtureModelHelper& helper) { return *helper.module()->selectPage(); }
    static OnlineFixtureModelsPage& onlinePage(FixtureModelHelper& helper) { return *helper.module()->onlinePage(); }
    // The id is dereferenced without a check, so the kind must be one for which the module has
    // registered a page.
    static HelperPage* pageOf(FixtureModelHelper& helper, FixtureModelHelperModule::PageKind kind)
    {
        return helper.page(*helper.module()->pageId(kind));
    }

    static void chooseSegment(FixtureModelHelper& helper, int segment)
    {
        selectPage(helper).segments()->clickSegment(segment);
        // The newly shown view gets its geometry from pending events, and most callers click into
        // it right away.
        QCoreApplication::processEvents();
    }

    // Ticks or unticks a row of the online tree by its name.
    static void clickOnline(FixtureModelHelper& helper, const QString& name)
    {
        // Clicking toggles the tick, so a second call with the same name takes it away again. The
        // lookup uses the view's own model, which means a type that is filtered out fails the
        // assertion.
        QTreeView* view = onlinePage(helper).view();
        const QModelIndex row = findRow(view->model(), name);
        ASSERT_TRUE(row.isValid()) << name.toStdString();
        // A row under a collapsed maker has an empty rectangle, so its parent is opened before the
        // click.
        view->expand(row.parent());
        clickRow(view, row);
    }

    // Reads the proxy rather than the selection model beneath it. The proxy sorts by name, while
    // the model keeps its rows in key order.
    QStringList selectedNames(FixtureModelHelper& helper) const
    {
        return rowTexts(selectPage(helper).selectedView()->proxy());
    }

    // Gives the id of the project's type with this key, or -1 when the project has none. The tests
    // use that to tell whether a command has added or removed a type.
    int32_t projectTypeOf(FixtureModelKey key) const { return UsageTracker::fixtureModelIdOfKey(key.value()); }
    QUndoStack& undoStack() const { return *context->undoManager.baseStack(); }

    // The directory, the bytes and the server are declared in this order so that the server is
    // destroyed first, while the index its handler reads still exists.
    QTemporaryDir served;
    QByteArray index;
    net_test::LoopbackHttpServer server;
    std::unique_ptr<OnlineLibraryAddress> address;
    helper_context_test::ApplicationLook look;
    std::unique_ptr<FixtureLibraries> libraries;
    Archive::ObjectId dimmerType = 0;
    QWidget host;
};

// Follows one session with two additions and one removal. Nothing may touch the project until
// Commit, after which a single command carries the whole change through undo and redo.
TEST_F(FixtureModelHelperTest, TypesFromTheSearchAndTheGenericListAndARemovalAreOneUndoableStep)
{
    auto helper = openHelper();
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Configure the fixture library"));
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_EQ(helper->currentPage(), &selectPage(*helper));
    EXPECT_EQ(selectPage(*helper).titleLabel()->text(), QStringLiteral("Select the fixture types you are using"));
    EXPECT_TRUE(helper->finishButton()->isVisible());
    EXPECT_TRUE(helper->cancelButton()->isVisible());
    EXPECT_FALSE(helper->nextButton()->isVisible());
    EXPECT_FALSE(helper->backButton()->isVisible());
    EXPECT_EQ(selectedNames(*helper), (QStringList{QStringLiteral("Bar"), QStringLiteral("Dimmer"),
                                                   QStringLiteral("Dimmer 8-bit"), QStringLiteral("Spot")}))
        << "the project's types by name, in natural order";

    // Generic: the system library's types, flat, the used dimmer ticked and disabled.
    chooseSegment(*helper, SelectFixtureModelsPage::GenericSegment);
    EXPECT_TRUE(selectPage(*helper).onlineButton()->isVisible());
    QListView* generic = selectPage(*helper).genericView()->view();
    // The search starts at the view's root index because the list shows only one branch of its
    // model. A match elsewhere would have no rectangle in this view.
    const QModelIndex dimmer = findRow(generic->model(), QStringLiteral("Dimmer 8-bit"), generic->rootIndex());
    ASSERT_TRUE(dimmer.isValid());
    EXPECT_EQ(dimmer.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(dimmer.flags() & Qt::ItemIsEnabled);
    clickRow(generic, dimmer);
    EXPECT_TRUE(helper->module()->model().isSelected(DIMMER_KEY)) << "a used type cannot be unticked";
    const QModelIndex rgb = findRow(generic->model(), QStringLiteral("RGB"), generic->rootIndex());
    ASSERT_TRUE(rgb.isValid());
    EXPECT_EQ(rgb.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    clickRow(generic, rgb);
    EXPECT_EQ(rgb.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Search: typing expands the matches; Return in the field neither finishes nor advances.
    chooseSegment(*helper, SelectFixtureModelsPage::SearchSegment);
    SearchFixtureModelsWidget* search = selectPage(*helper).searchWidget();
    QTest::keyClicks(search->searchField(), QStringLiteral("wash"));
    // Looked up after typing, since the filter changes the rows and an index taken earlier could
    // be stale.
    const QModelIndex wash = findRow(search->view()->model(), QStringLiteral("Wash Light"));
    ASSERT_TRUE(wash.isValid());
    EXPECT_TRUE(search->view()->isExpanded(wash.parent()));
    QTest::keyClick(search->searchField(), Qt::Key_Return);
    EXPECT_TRUE(helper->isVisible());
    // An empty undo stack proves that Return did not commit, which an open dialog alone would not
    // show.
    EXPECT_EQ(undoStack().count(), 0);
    clickRow(search->view(), wash);
    EXPECT_TRUE(helper->module()->model().isSelected(WASH_LIGHT_KEY));

    // Selected: the spot goes through its delete button; the used dimmer has none.
    chooseSegment(*helper, SelectFixtureModelsPage::SelectedSegment);
    EXPECT_FALSE(selectPage(*helper).onlineButton()->isVisible());
    EXPECT_TRUE(search->searchText().isEmpty()) << "leaving the search clears it";
    SelectedFixtureModelsView* selected = selectPage(*helper).selectedView();
    QListView* list = selected->view();
    int spotRow = -1;
    // Finds the spot by its key, since that identifies the type whatever it is called. The
    // dimmer's card is inspected on the same pass.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex at = list->model()->index(row, 0);
        if (at.data(FixtureModelHelperModel::KeyRole).value<GlobalFixtureModelKey>() == GlobalFixtureModelKey(SPOT_KEY))
            spotRow = row;
        if (at.data().toString() == QLatin1String("Dimmer 8-bit")) {
            QStyleOptionViewItem option;
            option.rect = list->visualRect(at);
            option.widget = list;
            const CardStyle card = selected->delegate()->rowOptions(option, at);
            EXPECT_TRUE(card.actions.isEmpty());
            EXPECT_EQ(card.subtitle, QStringLiteral("Used in project"));
        }
    }
    ASSERT_GE(spotRow, 0);
    // The row number was taken from this same list and nothing has changed since, so it still
    // points at the spot.
    clickRowAction(list, selected->delegate(), list->model()->index(spotRow, 0), SelectedFixtureModelDelegate::DELETE_ACTION);
    EXPECT_FALSE(helper->module()->model().isSelected(SPOT_KEY));
    EXPECT_EQ(helper->module()->keysToRemove(), std::vector<GlobalFixtureModelKey>{SPOT_KEY});
    // The wash light is 3/30/0 and RGB is 0/901/0. With the maker in the low bits the model number
    // weighs more, so 30 comes before 901 although maker 3 is above maker 0.
    EXPECT_EQ(helper->module()->keysToAdd(), (std::vector<GlobalFixtureModelKey>{WASH_LIGHT_KEY, RGB_KEY}))
        << "in key order (the manufacturer in the low bits)";

    // Remembered before the commit, so that the undo can be checked to bring back the same id and
    // not merely some type with the same key.
    const int32_t spot = projectTypeOf(SPOT_KEY);
    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(helper->result(), QDialog::Accepted);
    QUndoStack& stack = undoStack();
    // Two types were added and one was removed, yet there is one entry, so a single undo takes all
    // of it back.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Configure Fixture Library"));
    EXPECT_GE(projectTypeOf(RGB_KEY), 0);
    EXPECT_GE(projectTypeOf(WASH_LIGHT_KEY), 0);
    EXPECT_EQ(projectTypeOf(SPOT_KEY), -1);
    EXPECT_GE(projectTypeOf(DIMMER_KEY), 0);

    stack.undo();
    EXPECT_EQ(projectTypeOf(RGB_KEY), -1);
    EXPECT_EQ(projectTypeOf(WASH_LIGHT_KEY), -1);
    EXPECT_EQ(projectTypeOf(SPOT_KEY), spot) << "the removed type is back";
    stack.redo();
    EXPECT_GE(projectTypeOf(RGB_KEY), 0);
    EXPECT_EQ(projectTypeOf(SPOT_KEY), -1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Covers the ways a session ends without a command: changes that cancel out, a choice the command
// cannot use, and Cancel.
TEST_F(FixtureModelHelperTest, NothingChangedOrOnlyUuidTypesCloseWithoutACommandAndCancelDiscards)
{
    {
        // The block destroys the first dialog before the second is opened, so the second starts
        // from the project and not from leftover choices.
        auto helper = openHelper();
        // Ticked and unticked again: no change.
        helper->module()->model().setSelected(RGB_KEY, true);
        helper->module()->model().setSelected(RGB_KEY, false);
        // Deselecting a project type only marks it as removed, and selecting it again takes the
        // mark off. Neither list contains it at the end.
        helper->module()->model().setSelected(SPOT_KEY, false);
        helper->module()->model().setSelected(SPOT_KEY, true);
        // A type known only by its UUID never reaches the command.
        helper->module()->model().setSelected(QUuid::createUuid(), true);
        // The one remaining addition is the random UUID. It counts as chosen in the dialog, but
        // Commit still closes with an empty undo stack.
        ASSERT_EQ(helper->module()->keysToAdd().size(), 1u);
        QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
        EXPECT_EQ(helper->result(), QDialog::Accepted);
        EXPECT_EQ(undoStack().count(), 0);
    }
    {
        auto helper = openHelper();
        helper->module()->model().setSelected(RGB_KEY, true);
        QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(helper->result(), QDialog::Rejected);
        EXPECT_EQ(undoStack().count(), 0);
        EXPECT_EQ(projectTypeOf(RGB_KEY), -1);
    }
}

// Exhausts the project's function ids so that the commit cannot succeed. The refusal must leave
// the project, the undo stack and the user's choice as they were.
TEST_F(FixtureModelHelperTest, ACommandThatRefusesKeepsTheHelperOpen)
{
    // No function id left free: the RGB type needs three.
    inContext([] {
        int32_t free = UsageTracker::freeFunctionNumberCount();
        // Ids below 32 are never handed out.
        for (Archive::ObjectId id = 32; free > 0 && id < 4096; ++id) {
            // An id already taken is skipped without lowering the counter, because it was not part
            // of the free count to begin with.
            if (Archive::get<Function>(id))
                continue;
            addNewObject(id, new Function(QStringLiteral("Own %1").arg(id), 1));
            --free;
        }
    });
    // The count is kept by the tracker, so it is refreshed after the objects have been added. The
    // assertion that follows also catches a loop that reached 4096 with ids still left to fill.
    inContext([] { UsageTracker::activateProject(); });
    ASSERT_EQ(UsageTracker::freeFunctionNumberCount(), 0);
    auto helper = openHelper();
    helper->module()->model().setSelected(RGB_KEY, true);
    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    EXPECT_TRUE(helper->isVisible()) << "still open";
    EXPECT_EQ(helper->currentPage(), &selectPage(*helper));
    EXPECT_EQ(undoStack().count(), 0);
    EXPECT_EQ(projectTypeOf(RGB_KEY), -1);
    // The failure is reported once, and the dialog remains on the select page beneath the message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("There is insufficient capacity"))) << messages[0].toStdString();
    EXPECT_TRUE(helper->module()->model().isSelected(RGB_KEY)) << "the choice is kept for another try";
}

// Runs a complete download and checks the difference between importing a type into the library and
// selecting it for the project.
TEST_F(FixtureModelHelperTest, ADownloadImportsEveryTypeAndSelectsThoseOfOnePatchGroup)
{
    // Set before the dialog opens, so that its lists are filtered from the start.
    setDaliFeature(GuiFeatures::Disabled);
    auto helper = openHelper();
    chooseSegment(*helper, SelectFixtureModelsPage::GenericSegment);
    QTest::mouseClick(selectPage(*helper).onlineButton(), Qt::LeftButton);
    ASSERT_EQ(helper->currentPage(), &onlinePage(*helper));
    EXPECT_EQ(onlinePage(*helper).titleLabel()->text(), QStringLiteral("Select fixture types to download"));
    EXPECT_FALSE(helper->checkpointBar()->isEnabled());
    EXPECT_TRUE(onlinePage(*helper).searchField()->text().isEmpty());
    QTreeView* tree = onlinePage(*helper).view();
    const QModelIndex acme = findRow(tree->model(), QStringLiteral("Acme Lights"));
    ASSERT_TRUE(acme.isValid());
    EXPECT_FALSE(tree->isExpanded(acme)) << "opened without a text: collapsed";
    // The order is by name, not by key. The index lists the twin bar before the slow type, but the
    // tree shows it last.
    EXPECT_EQ(rowTexts(tree->model(), acme), (QStringList{QStringLiteral("Flood"), QStringLiteral("Slow"),
                                                          QStringLiteral("Twin Bar")}))
        << "the DALI type is hidden while the project's DALI feature is off";
    EXPECT_FALSE(helper->nextButton()->isEnabled());
    EXPECT_EQ(helper->nextButton()->toolTip(), QStringLiteral("Tick the fixture types to download first."));
    EXPECT_EQ(helper->nextButton()->text(), QStringLiteral("Download fixtures"));

    clickOnline(*helper, QStringLiteral("Twin Bar"));
    clickOnline(*helper, QStringLiteral("Slow"));
    clickOnline(*helper, QStringLiteral("Flood"));
    // The second click unticks the slow type. Left in the queue, its unanswered request would keep
    // the download waiting. Twin, Slow, Flood, Slow thus leaves Twin and Flood.
    clickOnline(*helper, QStringLiteral("Slow"));
    EXPECT_EQ(helper->module()->keysToDownload(), (std::vector<FixtureModelKey>{TWIN_KEY, FLOOD_KEY}))
        << "in the order ticked, the unticked one gone";
    EXPECT_TRUE(helper->nextButton()->isEnabled());
    EXPECT_TRUE(helper->nextButton()->toolTip().isEmpty());
    EXPECT_EQ(helper->nextButton()->text(), QStringLiteral("Download 2 fixture(s)"));

    QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
    // The return to the select page marks the end of the download, so the library is examined only
    // after it.
    ASSERT_TRUE(waitFor([&] { return helper->currentPage() == &selectPage(*helper); }));
    FixtureLibrary& library = libraries->library;
    ASSERT_NE(library.findFixtureModel(FLOOD_KEY), nullptr);
    ASSERT_NE(library.findFixtureModel(TWIN_KEY), nullptr) << "imported too";
    EXPECT_EQ(library.findFixtureModel(TWIN_KEY)->patchGroupTotals().size(), 2u);
    EXPECT_TRUE(helper->module()->model().isSelected(FLOOD_KEY));
    EXPECT_FALSE(helper->module()->model().isSelected(TWIN_KEY)) << "two patch groups: not selected";
    EXPECT_TRUE(selectedNames(*helper).contains(QStringLiteral("Flood")));
    // A finished download empties the queue and the ticks together. If only one were cleared, the
    // next visit to the page would show something other than what it fetches.
    EXPECT_TRUE(helper->module()->keysToDownload().empty());
    const QModelIndex onlineAcme = findRow(helper->module()->onlineLibraryModel(), QStringLiteral("Acme Lights"));
    EXPECT_EQ(onlineAcme.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << "the ticks are cleared";

    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    // Only the flood was selected, so the commit brings it into the project while the twin bar
    // stays in the library alone.
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_GE(projectTypeOf(FLOOD_KEY), 0);
    EXPECT_EQ(projectTypeOf(TWIN_KEY), -1);
}

// Cancel has two meanings here. On the download page it goes back one step and keeps the ticks,
// and on the online page it returns to the select page and drops them.
TEST_F(FixtureModelHelperTest, CancellingTheDownloadKeepsTheTicksAndCancellingTheOnlinePageDropsThem)
{
    auto helper = openHelper();
    chooseSegment(*helper, SelectFixtureModelsPage::SearchSegment);
    // The text is chosen to match no local type but to match "Slow" online, so it highlights the
    // card and still leaves a row to tick.
    QTest::keyClicks(selectPage(*helper).searchWidget()->searchField(), QStringLiteral("sl"));
    EXPECT_TRUE(selectPage(*helper).onlineButton()->isHighlighted()) << "nothing local matches";
    QTest::mouseClick(selectPage(*helper).onlineButton(), Qt::LeftButton);
    ASSERT_EQ(helper->currentPage(), &onlinePage(*helper));
    EXPECT_EQ(onlinePage(*helper).searchField()->text(), QStringLiteral("sl")) << "the same text";
    QTreeView* tree = onlinePage(*helper).view();
    const QModelIndex acme = findRow(tree->model(), QStringLiteral("Acme Lights"));
    ASSERT_TRUE(acme.isValid());
    EXPECT_TRUE(tree->isExpanded(acme)) << "a text opens the matching makers";
    clickOnline(*helper, QStringLiteral("Slow"));
    ASSERT_EQ(helper->nextButton()->text(), QStringLiteral("Download 1 fixture(s)"));

    // The download waits for the slow file inside its own event loop: Cancel is pressed
    // from there, once the request has reached the server.
    const int before = server.count();
    HelperPage* download = pageOf(*helper, FixtureModelHelperModule::Download);
    bool cancelled = false;
    bool checkpointsOff = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits for both the request and the page change. Pressing Cancel any sooner would hit the
        // button while another page is current, where it does something else.
        if (cancelled || server.count() <= before || helper->currentPage() != download)
            return;
        // Set before the click, because the timer may fire again while the click is being handled.
        // A second press could land on the online page and drop the ticks this test expects to be
        // kept.
        cancelled = true;
        // Sampled while the download page is still current, since the state may change once Cancel
        // has led back.
        checkpointsOff = !helper->checkpointBar()->isEnabled();
        QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    });
    // Started before the click on Next, which may not return until the download has ended. The
    // timer then fires from inside that nested event loop.
    poll.start(5);
    QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return cancelled && helper->currentPage() == &onlinePage(*helper); }));
    poll.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(checkpointsOff);
    EXPECT_TRUE(helper->isVisible());
    EXPECT_EQ(helper->module()->keysToDownload(), std::vector<FixtureModelKey>{SLOW_KEY}) << "ticks kept";
    EXPECT_EQ(helper->nextButton()->text(), QStringLiteral("Download 1 fixture(s)"));
    EXPECT_FALSE(helper->module()->model().isSelected(SLOW_KEY));

    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(helper->isVisible()) << "Cancel on the online page only goes back";
    EXPECT_EQ(helper->currentPage(), &selectPage(*helper));
    EXPECT_TRUE(helper->module()->keysToDownload().empty());
    const QModelIndex onlineAcme = findRow(helper->module()->onlineLibraryModel(), QStringLiteral("Acme Lights"));
    EXPECT_EQ(onlineAcme.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Coming from the generic list there is no search text to hand over, so the page must open
    // empty instead of keeping "sl" from the earlier visit.
    chooseSegment(*helper, SelectFixtureModelsPage::GenericSegment);
    QTest::mouseClick(selectPage(*helper).onlineButton(), Qt::LeftButton);
    ASSERT_EQ(helper->currentPage(), &onlinePage(*helper));
    EXPECT_TRUE(onlinePage(*helper).searchField()->text().isEmpty());
    EXPECT_EQ(helper->nextButton()->text(), QStringLiteral("Download fixtures"));
    EXPECT_FALSE(helper->nextButton()->isEnabled());
}

// Follows the highlight through no text, text without a match, cleared text and a change of
// segment. The card stays visible in both the search and the generic view, and only its emphasis
// changes.
TEST_F(FixtureModelHelperTest, TheSearchOnlineCardIsHighlightedOnlyWhileTheSearchFindsNothing)
{
    auto helper = openHelper();
    SelectFixtureModelsPage& page = selectPage(*helper);
    EXPECT_FALSE(page.onlineButton()->isVisible());
    chooseSegment(*helper, SelectFixtureModelsPage::SearchSegment);
    EXPECT_TRUE(page.onlineButton()->isVisible());
    EXPECT_FALSE(page.onlineButton()->isHighlighted()) << "no text yet";
    SearchField* field = page.searchWidget()->searchField();
    QTest::keyClicks(field, QStringLiteral("zzz"));
    EXPECT_TRUE(page.onlineButton()->isHighlighted());
    field->clear();
    EXPECT_FALSE(page.onlineButton()->isHighlighted());
    // Typed again so that the search is without a match at the moment of leaving. The highlight
    // must then go because of the segment change.
    QTest::keyClicks(field, QStringLiteral("zzz"));
    chooseSegment(*helper, SelectFixtureModelsPage::GenericSegment);
    EXPECT_FALSE(page.onlineButton()->isHighlighted()) << "only the search view highlights";
    EXPECT_EQ(page.onlineButton()->text(), QStringLiteral("Search online"));
    EXPECT_EQ(page.onlineButton()->cardStyle().subtitle, QStringLiteral("Can't find the type you need? Try online..."));
}

// Checks each feature state against the generic list, the search tree and the online tree, then
// against the download queue. Auto behaves like Enabled here.
TEST_F(FixtureModelHelperTest, TheDaliFeatureDecidesWhetherDaliTypesAreListed)
{
    struct Row
    {
        GuiFeatures::State state;
        bool listed;
    };
    // Each state gets a newly opened dialog, so ticks and queue from the round before do not count
    // towards the next one.
    for (const Row row : {Row{GuiFeatures::Disabled, false}, Row{GuiFeatures::Auto, true}, Row{GuiFeatures::Enabled, true}}) {
        setDaliFeature(row.state);
        auto helper = openHelper();
        QListView* generic = selectPage(*helper).genericView()->view();
        EXPECT_EQ(findRow(generic->model(), QStringLiteral("DALI Ballast"), generic->rootIndex()).isValid(), row.listed)
            << int(row.state);
        EXPECT_EQ(findRow(selectPage(*helper).searchWidget()->view()->model(), QStringLiteral("DALI Ballast")).isValid(),
                  row.listed);
        EXPECT_EQ(findRow(onlinePage(*helper).view()->model(), QStringLiteral("Ballast")).isValid(), row.listed);
        // A ticked row of a class that is not allowed is never queued.
        const QModelIndex ballast = findRow(helper->module()->onlineLibraryModel(), QStringLiteral("Ballast"));
        // This is the module's own model and not the filtered one behind the view. It holds the
        // ballast in every state, which makes it possible to tick a type the page would hide.
        ASSERT_TRUE(ballast.isValid());
        helper->module()->onlineLibraryModel()->setData(ballast, int(Qt::Checked), Qt::CheckStateRole);
        // With the feature disabled the tick is accepted by the model but the queue stays empty.
        // In the other two states the queue holds exactly this type.
        EXPECT_EQ(helper->module()->keysToDownload().size(), row.listed ? 1u : 0u);
        // Ticking the maker queues each of its types once, the one queued already included.
        helper->module()->onlineLibraryModel()->setData(ballast.parent(), int(Qt::Checked), Qt::CheckStateRole);
        std::vector<FixtureModelKey> queued = helper->module()->keysToDownload();
        // Both lists are sorted because only their content matters here. Disabled expects the
        // flood, twin and slow keys, and the other states expect the ballast as a fourth.
        // Comparing whole lists also reveals a duplicate.
        std::sort(queued.begin(), queued.end());
        std::vector<FixtureModelKey> expected{FLOOD_KEY, TWIN_KEY, SLOW_KEY};
        if (row.listed)
            expected.push_back(ONLINE_DALI_KEY);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(queued, expected);
    }
}

// Uses one existing file, one internal error and one missing file, so that both kinds of location
// and the missing case pass through the same list.
TEST_F(FixtureModelHelperTest, TheErrorsPageListsEveryErrorAndOpensFilesThatStillExist)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.txt"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("fixture = \n");
    }
    // Only the path is made up. The file is never created, which lets the edit action meet a
    // location that no longer exists.
    const QString gone = folder.filePath(QStringLiteral("gone.txt"));
    // Set before the dialog opens, because the card takes its visibility from the errors present
    // at that time. The flag in a location is true for an internal error, whose text is a name and
    // not a path.
    libraries->errors.setErrors({
        {QStringLiteral("Unknown keyword"), QVariant::fromValue(FixtureLibrary::LoadErrorLocation{false, broken})},
        {QStringLiteral("No paramranges specified"),
         QVariant::fromValue(FixtureLibrary::LoadErrorLocation{true, QStringLiteral("Generic - Spot")})},
        {QStringLiteral("Unexpected end"), QVariant::fromValue(FixtureLibrary::LoadErrorLocation{false, gone})},
    });
    auto helper = openHelper();
    CardButton* card = selectPage(*helper).errorsButton();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->text(), QStringLiteral("Show library errors"));
    EXPECT_EQ(card->cardStyle().subtitle, QStringLiteral("There are 3 error(s)"));
    QTest::mouseClick(card, Qt::LeftButton);
    // The page is fetched by its kind and cast without a run-time check, so the kind and the class
    // have to agree.
    auto* page = static_cast<FixtureLibraryErrorsPage*>(pageOf(*helper, FixtureModelHelperModule::LibraryErrors));
    ASSERT_EQ(helper->currentPage(), page);
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Fixture library errors"));
    EXPECT_EQ(page->header()->subtitleLabel()->text(), QStringLiteral("There are 3 error(s) in the fixture library."))
        << "internal ones counted";
    EXPECT_TRUE(helper->backButton()->isVisible());
    EXPECT_TRUE(helper->finishButton()->isVisible());

    QListView* list = page->view();
    ASSERT_EQ(list->model()->rowCount(), 3);
    // Row 1 is the internal error, as the list keeps the order in which the errors were set.
    const QModelIndex internal = list->model()->index(1, 0);
    EXPECT_EQ(internal.data().toString(), QStringLiteral("Internal error: Generic - Spot"));
    QStyleOptionViewItem option;
    option.rect = list->visualRect(internal);
    option.widget = list;
    const CardStyle internalCard = page->delegate()->rowOptions(option, internal);
    EXPECT_TRUE(internalCard.actions.isEmpty()) << "no file to open";
    EXPECT_EQ(internalCard.subtitle, QStringLiteral("No paramranges specified"));

    // Catches URLs with the file scheme while it lives, so that the clicks are recorded and no
    // editor is started.
    UrlOpenRecorder recorder({QStringLiteral("file")});
    clickRowAction(list, page->delegate(), list->model()->index(0, 0), FixtureLibraryErrorItemDelegate::EDIT_ACTION);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(broken));
    clickRowAction(list, page->delegate(), list->model()->index(2, 0), FixtureLibraryErrorItemDelegate::EDIT_ACTION);
    // The count stays at one from the first click, which means the second button exists and was
    // pressed but opened nothing.
    EXPECT_EQ(recorder.opened.size(), 1) << "a file that is gone is passed over";
    EXPECT_EQ(helper->currentPage(), page);

    QTest::mouseClick(helper->backButton(), Qt::LeftButton);
    EXPECT_EQ(helper->currentPage(), &selectPage(*helper));
}

// The card is decided once, at opening. An error that arrives later must not make it appear in a
// dialog already in use.
TEST_F(FixtureModelHelperTest, TheErrorsCardStaysHiddenWhenTheLibraryHadNoErrorsAtOpening)
{
    auto helper = openHelper();
    EXPECT_FALSE(selectPage(*helper).errorsButton()->isVisible());
    libraries->errors.setErrors(
        {{QStringLiteral("Late"), QVariant::fromValue(FixtureLibrary::LoadErrorLocation{true, QStringLiteral("x")})}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(selectPage(*helper).errorsButton()->isVisible());
}

// Switches between the list and the note as the selection empties and fills again.
TEST_F(FixtureModelHelperTest, DeletingTheLastSelectedTypeShowsTheEmptyNote)
{
    auto helper = openHelper();
    FixtureModelHelperModel& model = helper->module()->model();
    SelectedFixtureModelsView* view = selectPage(*helper).selectedView();
    // Removes three of the project's four types. The fourth is used by the patched fixture and
    // cannot be deselected, so the list is not empty yet.
    for (const FixtureModelKey key : {BAR_KEY, SPOT_KEY, DALI_KEY})
        model.setSelected(key, false);
    EXPECT_EQ(view->stack()->currentWidget(), view->view()) << "the used dimmer stays";
    // Without the used type: a project-free selection.
    model.clear();
    // clear() also drops the used type, which setSelected() refuses to do, and that is the only
    // way here to reach an empty selection.
    EXPECT_NE(view->stack()->currentWidget(), view->view());
    EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("There are no fixture types selected."));
    model.setSelected(RGB_KEY, true);
    EXPECT_EQ(view->stack()->currentWidget(), view->view());
}

// Setting a next action changes the page's buttons at once, and an empty function restores them.
// The count shows that one click runs the action one time.
TEST_F(FixtureModelHelperTest, AChainedPageGivesTheSelectPageBackAndNext)
{
    auto helper = openHelper();
    SelectFixtureModelsPage& page = selectPage(*helper);
    EXPECT_EQ(page.buttonMask(), HelperNavigationMask(12));
    int nexts = 0;
    helper->module()->setNextAction([&nexts] { ++nexts; });
    EXPECT_EQ(page.buttonMask(), HelperNavigationMask(15));
    EXPECT_TRUE(helper->nextButton()->isVisible());
    QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
    EXPECT_EQ(nexts, 1);
    // An empty function stands for no action, so the mask must return to its first value and the
    // Next button must disappear again.
    helper->module()->setNextAction({});
    EXPECT_EQ(page.buttonMask(), HelperNavigationMask(12));
    EXPECT_FALSE(page.nextAction());
    EXPECT_FALSE(helper->nextButton()->isVisible());
}

// Opens the dialog through the application's own action and checks that it appears only after the
// trigger has returned.
TEST_F(FixtureModelHelperTest, TheLaunchActionOpensTheHelperAfterTheTriggeringEvent)
{
    // The launch actions are the engine's, and open the helper over its own libraries.
    ZelvoAppEngine engine{nullptr, unreadFlavour()};
    QAction* launch = engine.helpServices().helperLaunchActions()->action(
        HelperLaunchActions::ConfigureFixtureLibrary);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->text(), QStringLiteral("Configure fixture library..."));
    EXPECT_TRUE(launch->toolTip().contains(QStringLiteral("Add or remove fixture types used in the project")));
    QString title;
    QTimer poll;
    // The dialog is created inside the engine and no pointer to it is handed out, so the timer
    // looks for it among the application's widgets.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* helper = qobject_cast<FixtureModelHelper*>(widget)) {
                // Stopped before the dialog is closed, so that no further timeout finds it while
                // it is closing.
                poll.stop();
                title = helper->titleLabel()->text();
                helper->reject();
                // Rejecting may lead to the dialog's deletion, and the remaining entries of the
                // list may be its children, so the loop is left at once.
                return;
            }
        }
    });
    poll.start(5);
    launch->trigger();
    // The timer needs a running event loop. If the trigger opened the dialog directly and waited
    // in it, the timer would already have filled in the title.
    EXPECT_TRUE(title.isEmpty()) << "queued";
    EXPECT_TRUE(waitFor([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, QStringLiteral("Configure the fixture library"));
    EXPECT_EQ(engine.editingContext().undoManager()->baseStack()->count(), 0);
}

// Goes through the pages once per theme and saves a picture at each stop. It ends each round by
// closing the dialog, so the next theme starts afresh.
TEST_F(FixtureModelHelperTest, ReviewPicturesOfEveryPage)
{
    libraries->errors.setErrors({
        {QStringLiteral("Unknown keyword \"colour wheel\" at line 12"),
         QVariant::fromValue(FixtureLibrary::LoadErrorLocation{false, QStringLiteral("/home/user/Fixtures/acme/spot.txt")})},
        {QStringLiteral("No paramranges specified"),
         QVariant::fromValue(FixtureLibrary::LoadErrorLocation{true, QStringLiteral("Generic - Spot")})},
    });
    kit_test::forEachTheme([this](const QString& theme) {
        // A fixed size keeps the pictures of different themes comparable.
        host.resize(900, 680);
        auto helper = openHelper();
        helper->module()->model().setSelected(RGB_KEY, true);
        const auto save = [&](const char* name) {
            // Pending layout and paint events run first, so that the picture shows the page just
            // entered.
            QCoreApplication::processEvents();
            korvel::test::saveReviewPicture(&host, kit_test::pictureName(QStringLiteral("fixture_model_helper_%1").arg(QLatin1String(name)), theme));
        };
        save("selected");
        chooseSegment(*helper, SelectFixtureModelsPage::GenericSegment);
        save("generic");
        chooseSegment(*helper, SelectFixtureModelsPage::SearchSegment);
        QTest::keyClicks(selectPage(*helper).searchWidget()->searchField(), QStringLiteral("wash"));
        save("search");
        // Cleared first, because typing would otherwise append and search for "washzzz".
        selectPage(*helper).searchWidget()->searchField()->clear();
        QTest::keyClicks(selectPage(*helper).searchWidget()->searchField(), QStringLiteral("zzz"));
        save("search_online");
        QTest::mouseClick(selectPage(*helper).onlineButton(), Qt::LeftButton);
        // The page opens with "zzz" carried over from the search, which would hide the row to be
        // ticked. The text is replaced by one that matches the maker.
        onlinePage(*helper).setSearchText(QStringLiteral("acme"));
        clickOnline(*helper, QStringLiteral("Slow"));
        save("online");
        // The slow file never comes: the page is pictured while it waits, then cancelled.
        HelperPage* download = pageOf(*helper, FixtureModelHelperModule::Download);
        const int before = server.count();
        bool pictured = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pictured || server.count() <= before || helper->currentPage() != download)
                return;
            // Set before the picture is taken, since saving processes events and could let the
            // timer enter this function a second time.
            pictured = true;
            save("download");
            QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
        });
        poll.start(5);
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        // The assertion returns from the lambda only, so a failure skips the rest of this theme
        // and the next one still runs.
        ASSERT_TRUE(waitFor([&] { return pictured && helper->currentPage() == &onlinePage(*helper); }));
        poll.stop();
        // This second Cancel is on the online page and leads back to the select page, whose
        // segments are needed next.
        QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
        chooseSegment(*helper, SelectFixtureModelsPage::SelectedSegment);
        QTest::mouseClick(selectPage(*helper).errorsButton(), Qt::LeftButton);
        save("errors");
        helper->reject();
    });
}

// --- The selection model ----------------------------------------------------------------------

class FixtureModelHelperModelTest : public FixtureModelHelperTest
{
protected:
    // Removes the group before each test, because an empty group has a meaning of its own: loading
    // from it selects the defaults.
    void SetUp() override
    {
        FixtureModelHelperTest::SetUp();
        VersionedSettings::instance().removeGroup(Group, false);
    }
    // The group is removed before the base class takes its part down, so no test values stay
    // behind in the application's settings.
    void TearDown() override
    {
        VersionedSettings::instance().removeGroup(Group, false);
        FixtureModelHelperTest::TearDown();
    }

    inline static const QString Group = QStringLiteral("FixtureModelHelperTest/Fixtures");
};

// Exercises the model without a dialog. An entry can be marked as removed and still be kept, so
// the number of rows and the number of entries may differ.
TEST_F(FixtureModelHelperModelTest, FlagsFollowSelectingAndDeselectingAndRowsSkipRemovedEntries)
{
    FixtureModelHelperModel model(&libraries->library);
    model.loadFromProject();
    // Attached after loading, so that the reset caused by the load itself is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ASSERT_EQ(model.rowCount(), 4);
    const auto keyAt = [&](int row) {
        return model.index(row, 0).data(FixtureModelHelperModel::KeyRole).value<GlobalFixtureModelKey>();
    };
    // Key order, the manufacturer in the low bits: bar, spot and DALI (3) before the dimmer (0/900).
    EXPECT_EQ(keyAt(0), GlobalFixtureModelKey(BAR_KEY));
    EXPECT_EQ(keyAt(1), GlobalFixtureModelKey(SPOT_KEY));
    EXPECT_EQ(keyAt(3), GlobalFixtureModelKey(DIMMER_KEY));
    EXPECT_TRUE(model.index(3, 0).data(FixtureModelHelperModel::UsedRole).toBool());
    EXPECT_FALSE(model.index(1, 0).data(FixtureModelHelperModel::UsedRole).toBool());
    EXPECT_EQ(model.index(3, 0).data().toString(), QStringLiteral("Dimmer 8-bit"));
    EXPECT_FALSE(model.index(4, 0).data().isValid());
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid());

    model.setSelected(DIMMER_KEY, false);
    EXPECT_EQ(resets.count(), 0) << "a used type stays, without a reset";
    EXPECT_TRUE(model.isUsedInProject(DIMMER_KEY));
    model.setSelected(RGB_KEY, false);
    EXPECT_EQ(resets.count(), 0) << "absent and deselected: nothing";

    // The bar belongs to the project, so its entry stays with the Removed flag while its row
    // disappears. That is how the command learns what to remove.
    model.setSelected(BAR_KEY, false);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(keyAt(0), GlobalFixtureModelKey(SPOT_KEY)) << "the rows after it move up";
    EXPECT_EQ(model.keysWithFlags(FixtureModelHelperModel::Removed), std::vector<GlobalFixtureModelKey>{BAR_KEY});
    model.setSelected(BAR_KEY, true);
    EXPECT_EQ(keyAt(0), GlobalFixtureModelKey(BAR_KEY)) << "back at its place";
    EXPECT_TRUE(model.keysWithFlags(FixtureModelHelperModel::Removed | FixtureModelHelperModel::Added).empty());

    model.setSelected(RGB_KEY, true);
    EXPECT_EQ(model.keysWithFlags(FixtureModelHelperModel::Added), std::vector<GlobalFixtureModelKey>{RGB_KEY});
    // The RGB type was never in the project, so there is nothing to remove later and the entry
    // goes altogether instead of being flagged.
    model.setSelected(RGB_KEY, false);
    EXPECT_FALSE(model.entries().contains(RGB_KEY)) << "an added type is erased again";

    const QUuid uuid = QUuid::createUuid();
    model.selectKeys({WASH_LIGHT_KEY, SPOT_KEY});
    model.setSelected(uuid, true);
    // The spot came from the project, so selecting it again did not mark it as added, and it is
    // flagged as removed here. Only the wash light and the UUID are additions.
    model.setSelected(SPOT_KEY, false);
    EXPECT_EQ(model.keysWithFlags(FixtureModelHelperModel::Added),
              (std::vector<GlobalFixtureModelKey>{WASH_LIGHT_KEY, uuid})) << "keys before UUIDs";
    // The key 3/99/0 is in no library. It is still accepted as an entry, because a selection may
    // name types that are not installed.
    model.selectKeys({SPOT_KEY, FixtureModelKey(ACME, 99, 0)});
    EXPECT_TRUE(model.isSelected(SPOT_KEY)) << "selecting clears Removed";
    int unknownRow = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (keyAt(row) == GlobalFixtureModelKey(FixtureModelKey(ACME, 99, 0)))
            unknownRow = row;
    }
    ASSERT_GE(unknownRow, 0);
    EXPECT_FALSE(model.index(unknownRow, 0).data().isValid()) << "a type the library lacks has no name";
    // Taken relative to the resets so far. The first clear() empties the model and signals it, and
    // the second finds nothing to do and must stay silent.
    const int before = resets.count();
    model.clear();
    model.clear();
    EXPECT_EQ(resets.count(), before + 1) << "an empty model is left alone";
}

// Saves and loads the selection, with attention to the difference between a group that was never
// written and a selection that is empty on purpose.
TEST_F(FixtureModelHelperModelTest, SettingsRoundTripWithNoneDefaultsAndUnknownValues)
{
    FixtureLibrary& library = libraries->library;
    FixtureModelHelperModel model(&library);
    VersionedSettings& settings = VersionedSettings::instance();

    // An empty group: the defaults the library holds.
    model.loadFromSettings(Group + QStringLiteral("//"));
    std::vector<GlobalFixtureModelKey> defaults;
    // Keeps only the defaults that the installed library holds, so the expectation follows the
    // library on the machine and not a fixed list.
    for (const uint32_t value : {0x00028000u, 0x80058000u, 0x80060000u, 0x80088000u, 0x000D0000u, 0x002E0000u,
                                 0x00068000u, 0x00458000u, 0x00468000u}) {
        if (library.findFixtureModel(FixtureModelKey(value)))
            defaults.push_back(FixtureModelKey(value));
    }
    // The model reports its keys in key order, so the expected list is brought into the same order
    // before the comparison.
    std::sort(defaults.begin(), defaults.end());
    EXPECT_EQ(model.keysWithFlags(FixtureModelHelperModel::Added), defaults);

    // Saved: one value per entry, "None" for an empty selection.
    model.clear();
    model.saveToSettings(Group + QStringLiteral("/"));
    EXPECT_EQ(settings.childKeys(Group, VersionedSettings::CurrentVersionOnly), QStringList{Group + QStringLiteral("/0")});
    // Without this marker an empty selection would leave an empty group, and the next load would
    // bring the defaults back.
    EXPECT_EQ(settings.value(Group + QStringLiteral("/0")).toString(), QStringLiteral("None"));
    model.loadFromSettings(Group);
    EXPECT_EQ(model.rowCount(), 0) << "an empty selection stays empty";

    const QUuid rgbUuid = library.findFixtureModel(RGB_KEY)->spec.uuid;
    ASSERT_FALSE(rgbUuid.isNull());
    model.selectKeys({DIMMER_KEY, WASH_LIGHT_KEY, RGB_KEY});
    // The RGB type is added by its UUID and then removed by its key. This leaves an entry known by
    // UUID alone, and shows that the two forms are separate entries.
    model.setSelected(rgbUuid, true);
    model.setSelected(RGB_KEY, false);
    model.saveToSettings(Group);
    // Numbered in key order with the UUID last: 3/30/0 is entry 0, 0/900/0 is entry 1 and the UUID
    // is entry 2, whatever order they were selected in.
    EXPECT_EQ(settings.value(Group + QStringLiteral("/0")).toString(), QStringLiteral("fmk:3/30/0"));
    EXPECT_EQ(settings.value(Group + QStringLiteral("/1")).toString(), QStringLiteral("fmk:0/900/0"));
    EXPECT_EQ(settings.value(Group + QStringLiteral("/2")).toString(), rgbUuid.toString(QUuid::WithBraces));

    // Unknown and unparsable values are dropped; the two-part form is accepted.
    settings.setValue(Group + QStringLiteral("/7"), QStringLiteral("fmk:3/99/0"));
    settings.setValue(Group + QStringLiteral("/8"), QStringLiteral("rubbish"));
    settings.setValue(Group + QStringLiteral("/9"), QUuid::createUuid().toString());
    // In the two-part form the second number joins model and mode. 901 * 64 gives 57664, which is
    // read back as model 901 with mode 0, the RGB key.
    settings.setValue(Group + QStringLiteral("/10"), QStringLiteral("fmk:0/%1").arg(901 * 64));
    model.loadFromSettings(Group);
    // Of the four values added by hand only the last one survives. The saved UUID is kept because
    // the library has a type with it, while the random one is dropped.
    EXPECT_EQ(model.keysWithFlags(FixtureModelHelperModel::Added),
              (std::vector<GlobalFixtureModelKey>{WASH_LIGHT_KEY, DIMMER_KEY, RGB_KEY, rgbUuid}));
}

// Pins down the text forms and the ordering that the saved settings and the expected key lists
// above depend on.
TEST(FixtureModelKeyTextTest, KeysAndUuidsHaveTheirTextFormsAndKeysSortFirst)
{
    EXPECT_EQ(globalFixtureModelKeyToString(FixtureModelKey(0, 11, 64)), QStringLiteral("fmk:0/11/64"));
    const QUuid uuid(QStringLiteral("{91f88bcd-7568-4e09-b8b4-110bb2e36d01}"));
    EXPECT_EQ(globalFixtureModelKeyToString(uuid), QStringLiteral("{91f88bcd-7568-4e09-b8b4-110bb2e36d01}"));
    // Compares a key close to the largest 32-bit value with a null UUID, so the rule that keys
    // come before UUIDs is tested at its edge.
    EXPECT_LT(GlobalFixtureModelKey(FixtureModelKey(0xFFFFFFFEu)), GlobalFixtureModelKey(QUuid()));
    // Mode 64 sets the top bit of the key. Compared as signed numbers the second key would be
    // negative and come first.
    EXPECT_LT(GlobalFixtureModelKey(FixtureModelKey(1, 0, 0)), GlobalFixtureModelKey(FixtureModelKey(0, 0, 64)))
        << "unsigned: bit 31 sorts last";
    // The model is needed only for its construction, which registers the key type by name. It
    // comes before the lookup, and no library is required for it.
    const FixtureModelHelperModel model(nullptr);
    EXPECT_EQ(QMetaType::fromName("GlobalFixtureModelKey"), QMetaType::fromType<GlobalFixtureModelKey>())
        << "registered under its name once a model exists";
    // Views pass keys through KeyRole as a QVariant, so a UUID key must come out of one unchanged.
    const QVariant carried = QVariant::fromValue(GlobalFixtureModelKey(uuid));
    EXPECT_EQ(carried.value<GlobalFixtureModelKey>(), GlobalFixtureModelKey(uuid));
}

} // namespace
} // namespace fixture_model_helper_test
