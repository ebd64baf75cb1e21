#include "core/settings/conversionsettings.h"

namespace tovana {

int concurrentFiles(const ConversionSettings &settings)
{
    const ConcurrencyChoice *choice = choiceAt(concurrencyChoices, settings.concurrent);
    return choice ? choice->files : 1;
}

QString outputExtension(const ConversionSettings &settings)
{
    if (settings.extract == ExtractMode::AudioOnly) {
        const AudioCodecChoice *codec = choiceAt(audioCodecChoices, settings.acodec);
        return QString::fromLatin1(codec ? codec->audioOnlyExtension : "m4a");
    }
    // A container outside the list writes the first one.
    const ContainerChoice *container = choiceAt(containerChoices, settings.container);
    return QString::fromLatin1(container ? container->extension : containerChoices[0].extension);
}

} // namespace tovana
