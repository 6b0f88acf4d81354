<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BaseView</name>
    <message>
        <source>Lat:</source>
        <translation>纬度:</translation>
    </message>
    <message>
        <source>Lon:</source>
        <translation>经度:</translation>
    </message>
    <message>
        <source>Alt:</source>
        <translation>高度:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>时间:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>日期:</translation>
    </message>
</context>
<context>
    <name>BasicView</name>
    <message>
        <source>Basic View</source>
        <translation>基本视图</translation>
    </message>
    <message>
        <source>Latitude in degree</source>
        <translation>纬度（度）</translation>
    </message>
    <message>
        <source>Longitude in degree</source>
        <translation>经度（度）</translation>
    </message>
    <message>
        <source>Altitude in meter</source>
        <translation>高度（米）</translation>
    </message>
    <message>
        <source>Time of UTC</source>
        <translation>UTC 时间</translation>
    </message>
    <message>
        <source>Date of UTC</source>
        <translation>UTC 日期</translation>
    </message>
</context>
<context>
    <name>CN0View</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>CenterPointEditor</name>
    <message>
        <source>Edit center location</source>
        <translation>编辑中心位置</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>纬度</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>经度</translation>
    </message>
    <message>
        <source>Latitude and longitude format.</source>
        <translation>经纬度格式。</translation>
    </message>
    <message>
        <source>dd.dddddddd°</source>
        <translation>dd.dddddddd°</translation>
    </message>
    <message>
        <source>dd°mm.mmmmmm&apos;</source>
        <translation>dd°mm.mmmmmm&apos;</translation>
    </message>
    <message>
        <source>dd°mm&apos;ss.ssss&quot;</source>
        <translation>dd°mm&apos;ss.ssss&quot;</translation>
    </message>
    <message>
        <source>Fill with average</source>
        <translation>填入平均值</translation>
    </message>
</context>
<context>
    <name>ConstellationView</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>CstmBdrtDlg</name>
    <message>
        <source>Custom Baudrate</source>
        <translation>自定义波特率</translation>
    </message>
    <message>
        <source>Baudrate:</source>
        <translation>波特率：</translation>
    </message>
    <message>
        <source>Clear Saved History</source>
        <translation>清除保存的历史记录</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Invalid Baudrate String</source>
        <translation>无效的波特率字符串</translation>
    </message>
</context>
<context>
    <name>FixView</name>
    <message>
        <source>GNSS detail</source>
        <translation>GNSS 详情</translation>
    </message>
    <message>
        <source>Utctime:</source>
        <translation>UTC时间:</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>纬度:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>经度:</translation>
    </message>
    <message>
        <source>Altitude:</source>
        <translation>高度:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>质量:</translation>
    </message>
    <message>
        <source>HDOP:</source>
        <translation>HDOP:</translation>
    </message>
    <message>
        <source>SVInUse:</source>
        <translation>使用卫星数:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>速度:</translation>
    </message>
    <message>
        <source>StdLat:</source>
        <translation>纬度标准差:</translation>
    </message>
    <message>
        <source>StdLon:</source>
        <translation>经度标准差:</translation>
    </message>
    <message>
        <source>StdAlt:</source>
        <translation>高度标准差:</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>AvgLat:</source>
        <translation>平均纬度:</translation>
    </message>
    <message>
        <source>AvgLon:</source>
        <translation>平均经度:</translation>
    </message>
    <message>
        <source>AvgAlt:</source>
        <translation>平均高度:</translation>
    </message>
    <message>
        <source>Counter</source>
        <translation>计数</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>CEP(50%):</source>
        <translation>CEP(50%):</translation>
    </message>
    <message>
        <source>DRMS(65%):</source>
        <translation>DRMS(65%):</translation>
    </message>
    <message>
        <source>R95(95%):</source>
        <translation>R95(95%):</translation>
    </message>
    <message>
        <source>R100(100%):</source>
        <translation>R100(100%):</translation>
    </message>
    <message>
        <source>Calculate</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>Fix View</source>
        <translation>定位视图</translation>
    </message>
    <message>
        <source>Edit center location</source>
        <translation>编辑中心位置</translation>
    </message>
    <message>
        <source>Remove all points</source>
        <translation>删除所有点</translation>
    </message>
    <message>
        <source>Capture view</source>
        <translation>截取视图</translation>
    </message>
    <message>
        <source>Show/Hide gizmo</source>
        <translation>显示/隐藏信息面板</translation>
    </message>
    <message>
        <source>Show legend</source>
        <translation>显示图例</translation>
    </message>
    <message>
        <source>Follow current point</source>
        <translation>跟随当前点</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>ZoomIn</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>ZoomOut</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Points filter</source>
        <translation>点过滤</translation>
    </message>
    <message>
        <source>Automatic points</source>
        <translation>自主定位点</translation>
    </message>
    <message>
        <source>Differential points</source>
        <translation>差分定位点</translation>
    </message>
    <message>
        <source>PPS points</source>
        <translation>PPS 点</translation>
    </message>
    <message>
        <source>RTK fix points</source>
        <translation>RTK 固定解点</translation>
    </message>
    <message>
        <source>RTK float points</source>
        <translation>RTK 浮点解点</translation>
    </message>
    <message>
        <source>Estimated points</source>
        <translation>估算点</translation>
    </message>
    <message>
        <source>Other points</source>
        <translation>其他点</translation>
    </message>
    <message>
        <source>Total Count:</source>
        <translation>总数:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Remove all points?</source>
        <translation>删除所有点？</translation>
    </message>
</context>
<context>
    <name>NetworkDlg</name>
    <message>
        <source>Address:</source>
        <translation>地址：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>Server Settings</source>
        <translation>服务器设置</translation>
    </message>
</context>
<context>
    <name>SeekReplayDialog</name>
    <message>
        <source>Seek replay file</source>
        <translation>定位回放文件</translation>
    </message>
    <message>
        <source>Seek Token:</source>
        <translation>定位关键字:</translation>
    </message>
</context>
<context>
    <name>SetTagDlg</name>
    <message>
        <source>Set Tag</source>
        <translation>设置标签</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>标签:</translation>
    </message>
</context>
<context>
    <name>TesselView</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Tessel View</source>
        <translation>航向视图</translation>
    </message>
    <message>
        <source>Fix</source>
        <translation>固定解</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>浮点解</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
</context>
</TS>
