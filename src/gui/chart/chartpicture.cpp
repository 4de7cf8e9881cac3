#include "gui/chart/chartpicture.h"

#include "gui/chart/chartgraph.h"
#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <vector>

#include "core/language/interfacewords.h"
#include "core/platform/savefile.h"
#include "qcustomplot.h"

namespace {

// The title row and the legend exist only while the picture is drawn; the chart on screen shows
// neither, and gets its own state back whatever happens.
class CPictureDressing final {
    Q_DISABLE_COPY_MOVE(CPictureDressing)

public:
    CPictureDressing(QCustomPlot& chart, const QString& title) : m_chart(chart) {
        m_legendWasVisible = chart.legend->visible();
        for (int i = 0; i < chart.graphCount(); ++i) {
            QCPGraph* graph = chart.graph(i);
            const bool inLegend = chart.legend->hasItemWithPlottable(graph);
            m_wasInLegend.push_back(inLegend);
            // The legend names the program's own series in the interface language; the chart's
            // names are what a save writes, so they come back afterwards.
            m_names.push_back(graph->name());
            graph->setName(ShownSeriesTitle(graph->name()));
            const bool shown = graph->visible() && !ChartPoints(&chart, i).empty();
            if (shown && !inLegend)
                graph->addToLegend();
            else if (!shown && inLegend)
                graph->removeFromLegend();
        }
        chart.legend->setVisible(true);
        if (!title.isEmpty()) {
            chart.plotLayout()->insertRow(0);
            QFont font = chart.font();
            font.setBold(true);
            m_title = new QCPTextElement(&chart, title, font);
            m_title->setTextColor(chart.xAxis->labelColor());
            chart.plotLayout()->addElement(0, 0, m_title);
        }
        // The layout takes the new row before the picture is painted.
        chart.replot(QCustomPlot::rpImmediateRefresh);
    }

    ~CPictureDressing() {
        if (m_title) {
            m_chart.plotLayout()->remove(m_title);
            m_chart.plotLayout()->simplify();
        }
        for (int i = 0; i < m_chart.graphCount() && i < static_cast<int>(m_wasInLegend.size()); ++i) {
            QCPGraph* graph = m_chart.graph(i);
            graph->setName(m_names[static_cast<std::size_t>(i)]);
            const bool inLegend = m_chart.legend->hasItemWithPlottable(graph);
            if (m_wasInLegend[static_cast<std::size_t>(i)] && !inLegend)
                graph->addToLegend();
            else if (!m_wasInLegend[static_cast<std::size_t>(i)] && inLegend)
                graph->removeFromLegend();
        }
        m_chart.legend->setVisible(m_legendWasVisible);
        m_chart.replot(QCustomPlot::rpQueuedReplot);
    }

private:
    QCustomPlot& m_chart;
    QCPTextElement* m_title = nullptr;
    bool m_legendWasVisible = false;
    std::vector<bool> m_wasInLegend;
    std::vector<QString> m_names;
};

bool writePng(QCustomPlot& chart, QIODevice& out, int width, int height) {
    // As many pixels as the screen shows the chart with (twice as many at 200 %).
    const double scale = chart.devicePixelRatioF();
    QImage image = chart.toPixmap(width, height, scale).toImage();
    image.setDevicePixelRatio(1.0);
    return image.save(&out, "PNG");
}

// The fall-back kind of a resolved family, for a viewer that does not have the font.
QLatin1String GenericFamilyOf(const QFontInfo& info) {
    if (info.fixedPitch())
        return QLatin1String("monospace");
    const QString family = info.family();
    if (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
        !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive))
        return QLatin1String("serif");
    return QLatin1String("sans-serif");
}

// The SVG writer names a font by the family asked for, which may be a fontconfig alias such as
// "Sans Serif" that no SVG viewer knows; the picture names the family the chart was drawn with,
// then a generic CSS family.
QByteArray WithDrawnFontFamilies(const QByteArray& svg) {
    static const QRegularExpression attribute(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = attribute.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QFontInfo info{QFont(match.captured(1))};
        QString family = info.family();
        family.remove(QRegularExpression(QStringLiteral("[\"'&<>]")));
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += QStringLiteral("font-family=\"'%1', %2\"").arg(family, GenericFamilyOf(info));
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result.toUtf8();
}

bool writeSvg(QCustomPlot& chart, QIODevice& out, int width, int height, const QString& title) {
    QBuffer drawn;
    drawn.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&drawn);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setTitle(title);
    // Its size in millimetres is what the chart measures on screen.
    svg.setResolution(chart.logicalDpiX());
    QCPPainter painter;
    if (!painter.begin(&svg))
        return false;
    chart.toPainter(&painter, width, height);
    if (!painter.end())
        return false;
    const QByteArray text = WithDrawnFontFamilies(drawn.data());
    return out.write(text) == text.size();
}

bool writePdf(QCustomPlot& chart, QIODevice& out, int width, int height, const QString& title) {
    QPdfWriter pdf(&out);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Momentrix"));
    // One page of the chart's size, a point for each pixel on screen, without margins.
    pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Fonts are sized in points, which the writer turns into its own units by its resolution: at
    // the screen's resolution they take as many of the chart's pixels as on screen. The chart is
    // laid out in its pixels and scaled onto the page, so the text keeps its size against the plot.
    const int dpi = chart.logicalDpiX() > 0 ? chart.logicalDpiX() : 96;
    pdf.setResolution(dpi);
    QCPPainter painter;
    if (!painter.begin(&pdf))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    const double scale = dpi / 72.0;
    painter.scale(scale, scale);
    chart.toPainter(&painter, width, height);
    return painter.end();
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

CStatus SaveChartPicture(QCustomPlot& chart, const QString& path, const QString& title) {
    const std::optional<PictureFormat> format = PictureFormatOf(path);
    if (!format)
        return SError{QStringLiteral("the name ends in neither .png, .svg nor .pdf")};
    const int width = chart.width();
    const int height = chart.height();
    if (width <= 0 || height <= 0)
        return SError{QStringLiteral("the chart has no size")};
    CPictureDressing dressing(chart, title);
    return SaveFileAtomically(path, [&](QIODevice& out) {
        switch (*format) {
        case PictureFormat::Png:
            return writePng(chart, out, width, height);
        case PictureFormat::Svg:
            return writeSvg(chart, out, width, height, title);
        case PictureFormat::Pdf:
            return writePdf(chart, out, width, height, title);
        }
        return false;
    });
}
