#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <initializer_list>

// The benchmarks' command lines: "--name N" for a count of at least 1, "--name TEXT" gathered into
// a list, and bare flags. Anything else prints the usage; the caller then exits with 2.
struct BenchOption {
    const char *name;
    int *count = nullptr;
    QStringList *texts = nullptr;
    bool *flag = nullptr;
};

inline bool readBenchOptions(std::initializer_list<BenchOption> options, const char *usage)
{
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const BenchOption *option = nullptr;
        for (const BenchOption &o : options) {
            if (args.at(i) == QLatin1String(o.name))
                option = &o;
        }
        bool ok = option && (option->flag || i + 1 < args.size());
        if (ok && option->flag)
            *option->flag = true;
        else if (ok && option->texts)
            *option->texts << args.at(++i);
        else if (ok) {
            *option->count = args.at(++i).toInt(&ok);
            ok = ok && *option->count >= 1;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
    }
    return true;
}
