/*
 * Replays batch events and checks that the running overall percentage equals a plain recount. Each
 * event goes both to the object under test and to a small reference that keeps lengths and shares
 * per file and recomputes from scratch. The two must agree right after the start and after every
 * event, so a failure names the event that split them. The table rows also pin a final figure,
 * since two sides that agree can both be wrong.
 */
#include "core/engine/overallprogress.h"
#include "support/core/sandbox.h"

#include <QRandomGenerator>
#include <map>

using namespace tovana;

namespace {

// What a batch does to a file, as the runner tells it.
struct Step {
    enum Kind { Remove, Length, Done } kind;
    quint64 id;
    double value = 0;
};

// The same batch as a plain list of shares, for weightedPercent.
struct Model {
    // Holds lengths of files outside the batch too, and Remove leaves them here: a length may come
    // before the start, and `done` alone decides which files count.
    std::map<quint64, double> lengths;
    std::map<quint64, double> done;

    void apply(const Step &step)
    {
        switch (step.kind) {
        case Step::Remove:
            done.erase(step.id);
            break;
        case Step::Length:
            lengths[step.id] = step.value;
            break;
        case Step::Done:
            // A share for a removed or never queued file must not add it: plain indexing would
            // insert the id and so put it into the batch.
            if (done.count(step.id))
                done[step.id] = step.value;
            break;
        }
    }
    int percent() const
    {
        // Built anew on each call, so no rounding error carries over from earlier events.
        QList<JobShare> shares;
        for (const auto &[id, share] : done)
            shares.append({lengths.count(id) ? lengths.at(id) : 0.0, share});
        return weightedPercent(shares);
    }
};

void apply(OverallProgress &overall, const Step &step)
{
    switch (step.kind) {
    case Step::Remove:
        overall.remove(step.id);
        break;
    case Step::Length:
        overall.setDuration(step.id, step.value);
        break;
    case Step::Done:
        overall.setDone(step.id, step.value);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class OverallProgressTest : public QObject {
    Q_OBJECT
private slots:
    // After every step the running sums say what weightedPercent says of the batch's files.
    void sameAsTheWholeList_data()
    {
        QTest::addColumn<QList<quint64>>("batch");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("last");
        using S = Step;
        using B = QList<quint64>;
        // (10 * 1 + 30 * 0.5) / 40 is 62.5 %, and the half rounds up to 63.
        QTest::newRow("files finished in turn") << B{1, 2}
                                                << QList<S>{{S::Length, 1, 10},
                                                            {S::Length, 2, 30},
                                                            {S::Done, 1, 0.5},
                                                            {S::Done, 1, 1},
                                                            {S::Done, 2, 0.5}}
                                                << 63;
        // Files 2 and 3 have no length and weigh as much as the known 60: 120 of 180 is 67 %.
        // Weighing nothing, they would leave it at 0.
        QTest::newRow("failed and skipped files count as done")
            << B{1, 2, 3} << QList<S>{{S::Length, 1, 60}, {S::Done, 2, 1}, {S::Done, 3, 1}} << 67;
        // A length set back to 0 is unknown again, so file 2 weighs the same as file 1: (1 + 0.3)
        // / 2 is 65 %.
        QTest::newRow("length known only once it runs") << B{1, 2}
                                                        << QList<S>{{S::Length, 1, 10},
                                                                    {S::Done, 1, 1},
                                                                    {S::Done, 2, 0.3},
                                                                    {S::Length, 2, 90},
                                                                    {S::Length, 2, 0}}
                                                        << 65;
        // A share can also fall, and file 1 must then give back what it added: 20 * 0.25 of 40 is
        // 12.5, shown as 13.
        QTest::newRow("a restarted file goes back to nothing done") << B{1, 2}
                                                                    << QList<S>{{S::Length, 1, 20},
                                                                                {S::Length, 2, 20},
                                                                                {S::Done, 1, 1},
                                                                                {S::Done, 1, 0},
                                                                                {S::Done, 2, 0.25}}
                                                                    << 13;
        QTest::newRow("target size encoded again twice")
            << B{7}
            << QList<S>{{S::Length, 7, 0.7}, {S::Done, 7, 1}, {S::Done, 7, 0},  {S::Done, 7, 0.4},
                        {S::Done, 7, 1},     {S::Done, 7, 0}, {S::Done, 7, 0.6}}
            << 60;
        // What arrives after the removal must not bring file 2 back. File 1 is done and file 3, of
        // unknown length, weighs the same, which gives 50.
        QTest::newRow("dropped while waiting, and again")
            << B{1, 2, 3}
            << QList<S>{{S::Length, 2, 0.1}, {S::Length, 1, 0.2}, {S::Done, 1, 1}, {S::Remove, 2},
                        {S::Remove, 2},      {S::Length, 2, 50},  {S::Done, 2, 1}}
            << 50;
        // These lengths have no exact binary form, so their sum can depend on the order of adding;
        // a finished batch must still come to 100.
        QTest::newRow("fractional lengths summed in another order")
            << B{3, 2, 1} << QList<S>{{S::Length, 3, 0.3}, {S::Length, 1, 0.1}, {S::Length, 2, 0.2},
                                      {S::Done, 1, 1},     {S::Done, 2, 1},     {S::Done, 3, 0.5},
                                      {S::Done, 3, 1}}
            << 100;
        QTest::newRow("lengths known before the start")
            << B{4, 5} << QList<S>{{S::Done, 4, 1}} << 25;
        QTest::newRow("a file not in the batch is left out")
            << B{1} << QList<S>{{S::Done, 9, 1}, {S::Length, 9, 100}, {S::Remove, 9}} << 0;
        QTest::newRow("queued twice counts once") << B{1, 1, 2} << QList<S>{{S::Done, 1, 1}} << 50;
        // Weighed by these lengths, file 1 alone would bring the result to 100; 50 means that the
        // two weigh the same.
        QTest::newRow("lengths past any file")
            << B{1, 2} << QList<S>{{S::Length, 1, 1e308}, {S::Length, 2, 1e300}, {S::Done, 1, 1}}
            << 50;
        QTest::newRow("nothing left in the batch") << B{1} << QList<S>{{S::Remove, 1}} << 0;
    }
    void sameAsTheWholeList()
    {
        QFETCH(QList<quint64>, batch);
        QFETCH(QList<Step>, steps);
        QFETCH(int, last);
        OverallProgress overall;
        Model model;
        // Lengths the probe found before the batch started.
        for (const Step &early : {Step{Step::Length, 4, 10}, Step{Step::Length, 5, 30}}) {
            apply(overall, early);
            model.apply(early);
        }
        overall.start(batch);
        // emplace keeps the first entry, so an id listed twice makes one file.
        for (quint64 id : batch)
            model.done.emplace(id, 0.0);
        QCOMPARE(overall.percent(), model.percent());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            apply(overall, steps.at(i));
            model.apply(steps.at(i));
            QVERIFY2(overall.percent() == model.percent(), qPrintable(QString::number(i)));
        }
        QCOMPARE(overall.percent(), last);
    }

    // A long batch in any order of events: the sums never drift from the list.
    void longWalkNeverDrifts()
    {
        // The fixed seed repeats the same walk in every run, so the step number in a failure
        // message can be reached again.
        QRandomGenerator random(20240517);
        OverallProgress overall;
        Model model;
        QList<quint64> batch;
        for (quint64 id = 0; id < 60; ++id)
            batch << id;
        overall.start(batch);
        for (quint64 id : batch)
            model.done.emplace(id, 0.0);
        for (int i = 0; i < 20000; ++i) {
            const quint64 id = random.bounded(70); // some never in the batch
            // Leaving is rarer than the rest, so the batch lasts.
            const int roll = random.bounded(50);
            // Roll 0 removes, the 25 odd rolls set a length and the other 24 set a share. A
            // removed file stays out, as start is not called again.
            const Step::Kind kind = roll == 0 ? Step::Remove : roll % 2 ? Step::Length : Step::Done;
            // About a third of the lengths are 0, so files switch between known and unknown.
            // Shares are whole hundredths from 0 to 1, both included.
            const double value = kind == Step::Length
                                     ? random.bounded(3) == 0 ? 0.0 : random.bounded(7200.0)
                                     : random.bounded(101) / 100.0;
            const Step step{kind, id, value};
            apply(overall, step);
            model.apply(step);
            QVERIFY2(overall.percent() == model.percent(), qPrintable(QString::number(i)));
        }
    }
};

QTEST_GUILESS_MAIN(OverallProgressTest)
#include "tst_overallprogress.moc"
