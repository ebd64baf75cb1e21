#include "core/engine/overallprogress.h"
#include "support/core/sandbox.h"

#include <QRandomGenerator>
#include <map>

using namespace tovana;

namespace {

// What a batch does to a file, as the runner tells it.
struct Step {
    enum Kind { Add, Remove, Length, Done } kind;
    quint64 id;
    double value = 0;
};

// The same batch as a plain list of shares, for weightedPercent.
struct Model {
    std::map<quint64, double> lengths;
    std::map<quint64, double> done;

    void apply(const Step &step)
    {
        switch (step.kind) {
        case Step::Add:
            done.emplace(step.id, 0.0);
            break;
        case Step::Remove:
            done.erase(step.id);
            break;
        case Step::Length:
            lengths[step.id] = step.value;
            break;
        case Step::Done:
            if (done.count(step.id))
                done[step.id] = step.value;
            break;
        }
    }
    int percent() const
    {
        QList<JobShare> shares;
        for (const auto &[id, share] : done)
            shares.append({lengths.count(id) ? lengths.at(id) : 0.0, share});
        return weightedPercent(shares);
    }
};

void apply(OverallProgress &overall, const Step &step)
{
    switch (step.kind) {
    case Step::Add:
        overall.add(step.id);
        break;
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
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("last");
        using S = Step;
        QTest::newRow("files added, finished in turn")
            << QList<S>{{S::Length, 1, 10}, {S::Length, 2, 30}, {S::Add, 1},      {S::Add, 2},
                        {S::Done, 1, 0.5},  {S::Done, 1, 1},    {S::Done, 2, 0.5}}
            << 63;
        QTest::newRow("failed and skipped files count as done")
            << QList<S>{{S::Add, 1},        {S::Add, 2},     {S::Add, 3},
                        {S::Length, 1, 60}, {S::Done, 2, 1}, {S::Done, 3, 1}}
            << 67;
        QTest::newRow("length known only once it runs")
            << QList<S>{{S::Add, 1},       {S::Add, 2},        {S::Length, 1, 10}, {S::Done, 1, 1},
                        {S::Done, 2, 0.3}, {S::Length, 2, 90}, {S::Length, 2, 0}}
            << 65;
        QTest::newRow("a restarted file goes back to nothing done")
            << QList<S>{{S::Add, 1},     {S::Add, 2},     {S::Length, 1, 20}, {S::Length, 2, 20},
                        {S::Done, 1, 1}, {S::Done, 1, 0}, {S::Done, 2, 0.25}}
            << 13;
        QTest::newRow("target size encoded again twice")
            << QList<S>{{S::Add, 7},       {S::Length, 7, 0.7}, {S::Done, 7, 1}, {S::Done, 7, 0},
                        {S::Done, 7, 0.4}, {S::Done, 7, 1},     {S::Done, 7, 0}, {S::Done, 7, 0.6}}
            << 60;
        QTest::newRow("dropped while waiting, added again")
            << QList<S>{{S::Add, 1},         {S::Add, 2},     {S::Length, 2, 0.1},
                        {S::Length, 1, 0.2}, {S::Done, 1, 1}, {S::Remove, 2},
                        {S::Remove, 2},      {S::Add, 2},     {S::Add, 1}}
            << 67;
        QTest::newRow("fractional lengths summed in another order")
            << QList<S>{{S::Length, 3, 0.3}, {S::Length, 1, 0.1}, {S::Length, 2, 0.2},
                        {S::Add, 3},         {S::Add, 2},         {S::Add, 1},
                        {S::Done, 1, 1},     {S::Done, 2, 1},     {S::Remove, 3},
                        {S::Add, 3},         {S::Done, 3, 1}}
            << 100;
        QTest::newRow("progress of a file not in the batch is ignored")
            << QList<S>{{S::Add, 1}, {S::Done, 9, 1}, {S::Length, 9, 100}, {S::Add, 9}} << 0;
        QTest::newRow("lengths past any file") << QList<S>{{S::Add, 1},
                                                           {S::Add, 2},
                                                           {S::Length, 1, 1e308},
                                                           {S::Length, 2, 1e300},
                                                           {S::Done, 1, 1}}
                                               << 50;
        QTest::newRow("nothing in the batch") << QList<S>{{S::Add, 1}, {S::Remove, 1}} << 0;
    }
    void sameAsTheWholeList()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(int, last);
        OverallProgress overall;
        Model model;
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
        QRandomGenerator random(20240517);
        OverallProgress overall;
        Model model;
        for (int i = 0; i < 20000; ++i) {
            const quint64 id = random.bounded(60);
            const int kind = random.bounded(4);
            const double value = kind == Step::Length
                                     ? random.bounded(3) == 0 ? 0.0 : random.bounded(7200.0)
                                     : random.bounded(101) / 100.0;
            const Step step{Step::Kind(kind), id, value};
            apply(overall, step);
            model.apply(step);
            QVERIFY2(overall.percent() == model.percent(), qPrintable(QString::number(i)));
        }
    }
};

QTEST_GUILESS_MAIN(OverallProgressTest)
#include "tst_overallprogress.moc"
