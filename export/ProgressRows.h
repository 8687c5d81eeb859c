#pragma once

#include "export/ExportPipeline.h"

#include <QtGlobal>

// Passes a writer's rows on and reports the share of them handed over, once per percent, up to 99: a file is
// complete only once committed. Rows is TRowSource or TRgbaRowSource; each row is asked for once, in any order.
template <typename Rows> class TProgressRows : public Rows
{
public:
    TProgressRows(Rows &rows, const TProgressCallback &progress)
        : m_rows(rows)
        , m_progress(progress)
    {
    }

    int width() const override { return m_rows.width(); }
    int height() const override { return m_rows.height(); }
    const uchar *row(int y) override
    {
        const uchar *result = m_rows.row(y);
        ++m_served;
        if (m_progress) {
            const int percent = int(qint64(m_served) * 99 / qMax(1, height()));
            if (percent > m_reported) {
                m_reported = percent;
                m_progress(percent);
            }
        }
        return result;
    }

private:
    Rows &m_rows;
    const TProgressCallback &m_progress;
    int m_served = 0;
    int m_reported = 0;
};
