#include "core/command/videofilters.h"

namespace tovana {

namespace {

QString flagsOf(ResizeFilter resize)
{
    const ResizeFilterChoice *filter = choiceAt(resizeFilterChoices, resize);
    return filter && *filter->flags ? QStringLiteral(":flags=") + QLatin1String(filter->flags)
                                    : QString();
}

} // namespace

QString scaleFilter(const RequestedSize &size, AspectMode aspect, ResizeFilter resize)
{
    // "dar" is the input's displayed shape (its width over height, times its pixel shape), so
    // sizes worked out from it stay right for non-square pixels; the quotes keep the commas of
    // min() and max() inside one option.
    const QString W = QString::number(size.width), H = QString::number(size.height);
    const QString flags = flagsOf(resize);
    if (size.height <= 0)
        return QStringLiteral("scale=%1:'trunc(%1/dar/2)*2'%2,setsar=1").arg(W, flags);
    if (size.width <= 0)
        return QStringLiteral("scale='trunc(%1*dar/2)*2':%1%2,setsar=1").arg(H, flags);
    switch (aspect) {
    case AspectMode::Letterbox:
        return QStringLiteral("scale=w='trunc(min(%1,%2*dar)/2)*2':h='trunc(min(%2,%1/dar)/2)*2'"
                              "%3,setsar=1,pad=%1:%2:(ow-iw)/2:(oh-ih)/2:color=black")
            .arg(W, H, flags);
    case AspectMode::Crop:
        return QStringLiteral("scale=w='trunc(max(%1,%2*dar)/2)*2':h='trunc(max(%2,%1/dar)/2)*2'"
                              "%3,setsar=1,crop=%1:%2")
            .arg(W, H, flags);
    default:
        return QStringLiteral("scale=%1:%2%3,setsar=1").arg(W, H, flags);
    }
}

QString evenSizeFilter()
{
    return QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2");
}

QString cropFilter(const CropArea &area)
{
    return QStringLiteral("crop=%1:%2:%3:%4")
        .arg(area.width)
        .arg(area.height)
        .arg(area.x)
        .arg(area.y);
}

QString rotateFilter(RotateMode mode)
{
    const RotateModeChoice *choice = choiceAt(rotateModeChoices, mode);
    return choice ? QLatin1String(choice->filter) : QString();
}

QString deinterlaceFilter()
{
    return QStringLiteral("bwdif=mode=send_frame:parity=auto:deint=interlaced");
}

QString colorFilter(int brightness, int contrast, int saturation)
{
    if (brightness == 0 && contrast == 0 && saturation == 0)
        return {};
    // eq's brightness runs from -1 (black) to 1 (white): a quarter of that either way is already
    // strong. Contrast and saturation are factors around 1.
    const auto number = [](double v) { return QString::number(v, 'f', 3); };
    return QStringLiteral("eq=brightness=%1:contrast=%2:saturation=%3")
        .arg(number(brightness / 400.0), number(1 + contrast / 100.0),
             number(1 + saturation / 100.0));
}

QString toneMapFilter(bool openCl)
{
    if (openCl)
        return QStringLiteral("format=p010le,hwupload,tonemap_opencl=tonemap=hable:desat=0:"
                              "t=bt709:m=bt709:p=bt709:r=tv:format=nv12,hwdownload,format=nv12,"
                              "format=yuv420p");
    return QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                          "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,"
                          "format=yuv420p");
}

QStringList openClDeviceArgs()
{
    return {"-init_hw_device", "opencl=ocl", "-filter_hw_device", "ocl"};
}

} // namespace tovana
