<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
  <context>
    <name>AboutUs</name>
    <message>
      <source>About Orbalyx3...</source>
      <translation>关于 Orbalyx3...</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>确定</translation>
    </message>
  </context>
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
    <message>
      <source>CN0 View</source>
      <translation>载噪比视图</translation>
    </message>
    <message>
      <source>Capture View</source>
      <translation>截取视图</translation>
    </message>
    <message>
      <source>Auto Adjust Bar Width</source>
      <translation>自动调整柱宽</translation>
    </message>
    <message>
      <source>Minimum Bar Width</source>
      <translation>最小柱宽</translation>
    </message>
    <message>
      <source>Signal ID Mapping</source>
      <translation>信号ID映射</translation>
    </message>
    <message>
      <source>Split</source>
      <translation>分行</translation>
    </message>
    <message>
      <source>Wrap Count</source>
      <translation>换行数</translation>
    </message>
    <message>
      <source>Color Scheme</source>
      <translation>配色方案</translation>
    </message>
    <message>
      <source>Classical</source>
      <translation>经典</translation>
    </message>
    <message>
      <source>Colorful</source>
      <translation>多彩</translation>
    </message>
    <message>
      <source>Satellites Filter</source>
      <translation>卫星过滤</translation>
    </message>
    <message>
      <source>Signal Band</source>
      <translation>信号频段</translation>
    </message>
    <message>
      <source>Copy CN0 image to clipboard</source>
      <translation>已复制载噪比图像到剪贴板</translation>
    </message>
    <message>
      <source>Wrap Count (%1)</source>
      <translation>换行数 (%1)</translation>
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
      <source>dd°mm.mmmmmm'</source>
      <translation>dd°mm.mmmmmm'</translation>
    </message>
    <message>
      <source>dd°mm'ss.ssss"</source>
      <translation>dd°mm'ss.ssss"</translation>
    </message>
    <message>
      <source>Fill with average</source>
      <translation>填入平均值</translation>
    </message>
  </context>
  <context>
    <name>ChipTdView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>File list:</source>
      <translation>文件列表:</translation>
    </message>
    <message>
      <source>Auto Open</source>
      <translation>自动打开</translation>
    </message>
    <message>
      <source>Remove file</source>
      <translation>移除文件</translation>
    </message>
    <message>
      <source>Remove all</source>
      <translation>全部移除</translation>
    </message>
    <message>
      <source>Add file</source>
      <translation>添加文件</translation>
    </message>
    <message>
      <source>Add dir</source>
      <translation>添加目录</translation>
    </message>
    <message>
      <source>Make PDF</source>
      <translation>生成 PDF</translation>
    </message>
    <message>
      <source>ChipTDView</source>
      <translation>芯片测试数据视图</translation>
    </message>
    <message>
      <source>Select GNSS Chip Test Data log</source>
      <translation>选择 GNSS 芯片测试数据日志</translation>
    </message>
    <message>
      <source>Select GNSS Chip test data dir</source>
      <translation>选择 GNSS 芯片测试数据目录</translation>
    </message>
  </context>
  <context>
    <name>ConstellationFilter</name>
    <message>
      <source>GPS</source>
      <translation>GPS</translation>
    </message>
    <message>
      <source>BDS</source>
      <translation>北斗</translation>
    </message>
    <message>
      <source>GLN</source>
      <translation>格洛纳斯</translation>
    </message>
    <message>
      <source>GAL</source>
      <translation>伽利略</translation>
    </message>
    <message>
      <source>QZSS</source>
      <translation>QZSS</translation>
    </message>
    <message>
      <source>SBAS</source>
      <translation>SBAS</translation>
    </message>
    <message>
      <source>IRNSS</source>
      <translation>IRNSS</translation>
    </message>
  </context>
  <context>
    <name>ConstellationView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>Constellation View</source>
      <translation>星座视图</translation>
    </message>
    <message>
      <source>Capture view</source>
      <translation>截取视图</translation>
    </message>
    <message>
      <source>Simple mode</source>
      <translation>简洁模式</translation>
    </message>
    <message>
      <source>Clear CN0 samples</source>
      <translation>清除载噪比样本</translation>
    </message>
    <message>
      <source>Show track</source>
      <translation>显示轨迹</translation>
    </message>
    <message>
      <source>Clear SV tracks</source>
      <translation>清除卫星轨迹</translation>
    </message>
    <message>
      <source>Satellites filter</source>
      <translation>卫星过滤</translation>
    </message>
    <message>
      <source>Copy constellation image to clipboard</source>
      <translation>已复制星座图像到剪贴板</translation>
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
    <name>DataView</name>
    <message>
      <source>Lat:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>UtcTime:</source>
      <translation>UTC时间:</translation>
    </message>
    <message>
      <source>PrRMS:</source>
      <translation>伪距RMS:</translation>
    </message>
    <message>
      <source>Long:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>UtcDate:</source>
      <translation>UTC日期:</translation>
    </message>
    <message>
      <source>StdLat:</source>
      <translation>纬度标准差:</translation>
    </message>
    <message>
      <source>Alt:</source>
      <translation>高度:</translation>
    </message>
    <message>
      <source>HDOP:</source>
      <translation>HDOP:</translation>
    </message>
    <message>
      <source>StdLon:</source>
      <translation>经度标准差:</translation>
    </message>
    <message>
      <source>Speed:</source>
      <translation>速度:</translation>
    </message>
    <message>
      <source>PDOP:</source>
      <translation>PDOP:</translation>
    </message>
    <message>
      <source>StdAlt:</source>
      <translation>高度标准差:</translation>
    </message>
    <message>
      <source>Bearing:</source>
      <translation>航向:</translation>
    </message>
    <message>
      <source>VDOP:</source>
      <translation>VDOP:</translation>
    </message>
    <message>
      <source>Yaw:</source>
      <translation>偏航:</translation>
    </message>
    <message>
      <source>Quality:</source>
      <translation>质量:</translation>
    </message>
    <message>
      <source>Fix mode:</source>
      <translation>定位模式:</translation>
    </message>
    <message>
      <source>SV U/V:</source>
      <translation>卫星 用/见:</translation>
    </message>
    <message>
      <source>Data View</source>
      <translation>数据视图</translation>
    </message>
    <message>
      <source>Clear C/N0 data</source>
      <translation>清除 C/N0 数据</translation>
    </message>
    <message>
      <source>Increase Row Height</source>
      <translation>增加行高</translation>
    </message>
    <message>
      <source>Decrease Row Height</source>
      <translation>减小行高</translation>
    </message>
    <message>
      <source>Satellites filter</source>
      <translation>卫星过滤</translation>
    </message>
    <message>
      <source>GPS</source>
      <translation>GPS</translation>
    </message>
    <message>
      <source>BDS</source>
      <translation>北斗</translation>
    </message>
    <message>
      <source>GLN</source>
      <translation>GLONASS</translation>
    </message>
    <message>
      <source>GAL</source>
      <translation>伽利略</translation>
    </message>
    <message>
      <source>QZSS</source>
      <translation>QZSS</translation>
    </message>
    <message>
      <source>SBAS</source>
      <translation>SBAS</translation>
    </message>
    <message>
      <source>IRNSS</source>
      <translation>IRNSS</translation>
    </message>
    <message>
      <source>Signal band</source>
      <translation>信号频段</translation>
    </message>
  </context>
  <context>
    <name>DebugView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Tab=2</source>
      <translation>制表符=2</translation>
    </message>
    <message>
      <source>Tab=4</source>
      <translation>制表符=4</translation>
    </message>
    <message>
      <source>Tab=8</source>
      <translation>制表符=8</translation>
    </message>
    <message>
      <source>Debug View</source>
      <translation>调试视图</translation>
    </message>
    <message>
      <source>Enable/Disable visual mode</source>
      <translation>打开/关闭可视模式</translation>
    </message>
    <message>
      <source>Special token in end line of navigation data</source>
      <translation>导航数据结束行中的特殊标记</translation>
    </message>
    <message>
      <source>Clear all text.</source>
      <translation>清除所有文本.</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
    <message>
      <source>Set textbox's font</source>
      <translation>设置文本框字体</translation>
    </message>
    <message>
      <source>Switch light/dark theme</source>
      <translation>切换浅色/深色主题</translation>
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
    <name>GnssUpdateDialog</name>
    <message>
      <source>Abort</source>
      <translation>中止</translation>
    </message>
    <message>
      <source>Errors or warnings.</source>
      <translation>错误或警告。</translation>
    </message>
    <message>
      <source>Update gnss code</source>
      <translation>更新 GNSS 固件</translation>
    </message>
    <message>
      <source>Retry</source>
      <translation>重试</translation>
    </message>
    <message>
      <source>Exit</source>
      <translation>退出</translation>
    </message>
  </context>
  <context>
    <name>GnssUpdater</name>
    <message>
      <source>Reboot device.</source>
      <translation>重启设备。</translation>
    </message>
    <message>
      <source>Begin update.</source>
      <translation>开始更新。</translation>
    </message>
    <message>
      <source>Enter update mode</source>
      <translation>进入更新模式</translation>
    </message>
    <message>
      <source>Update succeed!</source>
      <translation>更新成功！</translation>
    </message>
    <message>
      <source>Update failed.</source>
      <translation>更新失败。</translation>
    </message>
    <message>
      <source>Communication timeout.</source>
      <translation>通信超时。</translation>
    </message>
    <message>
      <source>Resend last message. %1/%2</source>
      <translation>重发上一条消息。%1/%2</translation>
    </message>
    <message>
      <source>Update baudrate ack error, ack=%1</source>
      <translation>更新波特率应答错误，ack=%1</translation>
    </message>
    <message>
      <source>Update options ack error, ack=%1</source>
      <translation>更新选项应答错误，ack=%1</translation>
    </message>
    <message>
      <source>Ubf package ack error, ack=%1</source>
      <translation>UBF 数据包应答错误，ack=%1</translation>
    </message>
    <message>
      <source>Transfer code data: %1/%2.</source>
      <translation>传输代码数据：%1/%2。</translation>
    </message>
    <message>
      <source>Waiting for code data check.</source>
      <translation>等待代码数据校验。</translation>
    </message>
    <message>
      <source>Code data check error, ack=%1</source>
      <translation>代码数据校验错误，ack=%1</translation>
    </message>
    <message>
      <source>Section done.</source>
      <translation>本段完成。</translation>
    </message>
  </context>
  <context>
    <name>HexView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Column:</source>
      <translation>列数:</translation>
    </message>
    <message>
      <source>4</source>
      <translation>4</translation>
    </message>
    <message>
      <source>8</source>
      <translation>8</translation>
    </message>
    <message>
      <source>16</source>
      <translation>16</translation>
    </message>
    <message>
      <source>32</source>
      <translation>32</translation>
    </message>
    <message>
      <source>Hex View</source>
      <translation>十六进制视图</translation>
    </message>
    <message>
      <source>Clear all binary text</source>
      <translation>清除所有二进制文本</translation>
    </message>
    <message>
      <source>Turn on/off timestamp</source>
      <translation>打开/关闭时间戳</translation>
    </message>
    <message>
      <source>Switch detail/raw mode</source>
      <translation>切换详细/原始模式</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
  </context>
  <context>
    <name>KorvaUpdater</name>
    <message>
      <source>Select chip: %1.</source>
      <translation>选择芯片：%1。</translation>
    </message>
    <message>
      <source>Chip select NACK.</source>
      <translation>芯片选择被拒绝（NACK）。</translation>
    </message>
    <message>
      <source>Reboot failed.</source>
      <translation>重启失败。</translation>
    </message>
  </context>
  <context>
    <name>MainWindow</name>
    <message>
      <source>MainWindow</source>
      <translation>主窗口</translation>
    </message>
    <message>
      <source>Select NMEA view</source>
      <translation>选择 NMEA 视图</translation>
    </message>
    <message>
      <source>NMEA</source>
      <translation>NMEA</translation>
    </message>
    <message>
      <source>Select hex view</source>
      <translation>选择十六进制视图</translation>
    </message>
    <message>
      <source>Hex</source>
      <translation>十六进制</translation>
    </message>
    <message>
      <source>Select basic view</source>
      <translation>选择基本视图</translation>
    </message>
    <message>
      <source>Basic</source>
      <translation>基本</translation>
    </message>
    <message>
      <source>Select fix view</source>
      <translation>选择定位视图</translation>
    </message>
    <message>
      <source>Fix</source>
      <translation>定位</translation>
    </message>
    <message>
      <source>Select CN0 view</source>
      <translation>选择载噪比视图</translation>
    </message>
    <message>
      <source>CN0</source>
      <translation>载噪比</translation>
    </message>
    <message>
      <source>Select constellation view</source>
      <translation>选择星座视图</translation>
    </message>
    <message>
      <source>Constellation</source>
      <translation>星座</translation>
    </message>
    <message>
      <source>Select configuration view</source>
      <translation>选择配置视图</translation>
    </message>
    <message>
      <source>Configuration</source>
      <translation>配置</translation>
    </message>
    <message>
      <source>Select data view</source>
      <translation>选择数据视图</translation>
    </message>
    <message>
      <source>Data</source>
      <translation>数据</translation>
    </message>
    <message>
      <source>Select message view</source>
      <translation>选择消息视图</translation>
    </message>
    <message>
      <source>Message</source>
      <translation>消息</translation>
    </message>
    <message>
      <source>Select AGNSS view</source>
      <translation>选择 AGNSS 视图</translation>
    </message>
    <message>
      <source>AGNSS</source>
      <translation>AGNSS</translation>
    </message>
    <message>
      <source>Select tessel view</source>
      <translation>选择航向视图</translation>
    </message>
    <message>
      <source>Tessel</source>
      <translation>航向</translation>
    </message>
    <message>
      <source>Select debug view</source>
      <translation>选择调试视图</translation>
    </message>
    <message>
      <source>Debug</source>
      <translation>调试</translation>
    </message>
    <message>
      <source>Select reboot test view</source>
      <translation>选择重启测试视图</translation>
    </message>
    <message>
      <source>RebootTest</source>
      <translation>重启测试</translation>
    </message>
    <message>
      <source>Select 1pps test view</source>
      <translation>选择 1PPS 测试视图</translation>
    </message>
    <message>
      <source>1PPSTest</source>
      <translation>1PPS 测试</translation>
    </message>
    <message>
      <source>Select package view</source>
      <translation>选择数据包视图</translation>
    </message>
    <message>
      <source>Package</source>
      <translation>数据包</translation>
    </message>
    <message>
      <source>Select FlashRam view</source>
      <translation>选择 Flash/RAM 视图</translation>
    </message>
    <message>
      <source>Flash&amp;&amp;RAM</source>
      <translation>Flash&amp;&amp;RAM</translation>
    </message>
    <message>
      <source>Select ChipTestData view</source>
      <translation>选择芯片测试数据视图</translation>
    </message>
    <message>
      <source>ChipTestData</source>
      <translation>芯片测试数据</translation>
    </message>
    <message>
      <source>Select NTRIP view</source>
      <translation>选择 NTRIP 视图</translation>
    </message>
    <message>
      <source>NtripView</source>
      <translation>NTRIP 视图</translation>
    </message>
    <message>
      <source>Select IF chart view</source>
      <translation>选择中频图表视图</translation>
    </message>
    <message>
      <source>IFChartView</source>
      <translation>中频图表视图</translation>
    </message>
    <message>
      <source>Select plots view</source>
      <translation>选择曲线视图</translation>
    </message>
    <message>
      <source>PlotsView</source>
      <translation>曲线视图</translation>
    </message>
    <message>
      <source>Select figure view</source>
      <translation>选择图形视图</translation>
    </message>
    <message>
      <source>FigureView</source>
      <translation>图形视图</translation>
    </message>
    <message>
      <source>Select GNA view</source>
      <translation>选择 GNA 视图</translation>
    </message>
    <message>
      <source>GNAView</source>
      <translation>GNA 视图</translation>
    </message>
    <message>
      <source>Select CFG-RF view</source>
      <translation>选择 CFG-RF 视图</translation>
    </message>
    <message>
      <source>Select serial port</source>
      <translation>选择串口</translation>
    </message>
    <message>
      <source>Select baudrate</source>
      <translation>选择波特率</translation>
    </message>
    <message>
      <source>Save data from serialport to file</source>
      <translation>将串口数据保存到文件</translation>
    </message>
    <message>
      <source>Replay</source>
      <translation>回放</translation>
    </message>
    <message>
      <source>Maximum</source>
      <translation>最快</translation>
    </message>
    <message>
      <source>Slide replay progress</source>
      <translation>拖动回放进度</translation>
    </message>
    <message>
      <source>Replay progress</source>
      <translation>回放进度</translation>
    </message>
    <message>
      <source>Pause</source>
      <translation>暂停</translation>
    </message>
    <message>
      <source>Setup receiver server</source>
      <translation>设置接收机服务器</translation>
    </message>
    <message>
      <source>Tile views</source>
      <translation>平铺视图</translation>
    </message>
    <message>
      <source>Reboot receiver.</source>
      <translation>重启接收机。</translation>
    </message>
    <message>
      <source>Hot boot</source>
      <translation>热启动</translation>
    </message>
    <message>
      <source>Warm boot</source>
      <translation>温启动</translation>
    </message>
    <message>
      <source>Cold boot</source>
      <translation>冷启动</translation>
    </message>
    <message>
      <source>Factory boot</source>
      <translation>出厂启动</translation>
    </message>
    <message>
      <source>Export navigation data to pathlines</source>
      <translation>导出导航数据到 Pathline</translation>
    </message>
    <message>
      <source>&amp;Serialport</source>
      <translation>串口(&amp;S)</translation>
    </message>
    <message>
      <source>&amp;Port name</source>
      <translation>端口名(&amp;P)</translation>
    </message>
    <message>
      <source>&amp;Baudrate</source>
      <translation>波特率(&amp;B)</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>保存(&amp;S)</translation>
    </message>
    <message>
      <source>Show Savefile</source>
      <translation>显示保存文件</translation>
    </message>
    <message>
      <source>Show savefile in Explorer</source>
      <translation>在资源管理器中显示保存文件</translation>
    </message>
    <message>
      <source>Set &amp;Tag</source>
      <translation>设置标签(&amp;T)</translation>
    </message>
    <message>
      <source>E&amp;xit</source>
      <translation>退出(&amp;X)</translation>
    </message>
    <message>
      <source>Ctrl+Q</source>
      <translation>Ctrl+Q</translation>
    </message>
    <message>
      <source>Exit application</source>
      <translation>退出应用程序</translation>
    </message>
    <message>
      <source>&amp;Replay</source>
      <translation>回放(&amp;R)</translation>
    </message>
    <message>
      <source>&amp;Speed</source>
      <translation>速度(&amp;S)</translation>
    </message>
    <message>
      <source>See&amp;k</source>
      <translation>定位(&amp;K)</translation>
    </message>
    <message>
      <source>Seek replay file.</source>
      <translation>在回放文件中定位。</translation>
    </message>
    <message>
      <source>Echo to serialport</source>
      <translation>回送到串口</translation>
    </message>
    <message>
      <source>&amp;Play</source>
      <translation>播放(&amp;P)</translation>
    </message>
    <message>
      <source>Paus&amp;e</source>
      <translation>暂停(&amp;E)</translation>
    </message>
    <message>
      <source>Space</source>
      <translation>Space</translation>
    </message>
    <message>
      <source>&amp;Network</source>
      <translation>网络(&amp;N)</translation>
    </message>
    <message>
      <source>Receiver server</source>
      <translation>接收机服务器</translation>
    </message>
    <message>
      <source>&amp;View</source>
      <translation>视图(&amp;V)</translation>
    </message>
    <message>
      <source>Image capture</source>
      <translation>截取图像</translation>
    </message>
    <message>
      <source>Ctrl+G</source>
      <translation>Ctrl+G</translation>
    </message>
    <message>
      <source>Close All Views</source>
      <translation>关闭所有视图</translation>
    </message>
    <message>
      <source>&amp;Tools</source>
      <translation>工具(&amp;T)</translation>
    </message>
    <message>
      <source>NMEA to KML</source>
      <translation>NMEA 转 KML</translation>
    </message>
    <message>
      <source>Update GNSS code</source>
      <translation>更新 GNSS 固件</translation>
    </message>
    <message>
      <source>Update Korva code</source>
      <translation>更新 Korva 固件</translation>
    </message>
    <message>
      <source>Make UBF</source>
      <translation>制作 UBF</translation>
    </message>
    <message>
      <source>RINEX</source>
      <translation>RINEX</translation>
    </message>
    <message>
      <source>&amp;Help</source>
      <translation>帮助(&amp;H)</translation>
    </message>
    <message>
      <source>User manual</source>
      <translation>用户手册</translation>
    </message>
    <message>
      <source>F1</source>
      <translation>F1</translation>
    </message>
    <message>
      <source>Open user guide: %1</source>
      <translation>打开用户手册：%1</translation>
    </message>
    <message>
      <source>Can not find user guide </source>
      <translation>找不到用户手册 </translation>
    </message>
    <message>
      <source>Protocol document</source>
      <translation>协议文档</translation>
    </message>
    <message>
      <source>F2</source>
      <translation>F2</translation>
    </message>
    <message>
      <source>Open document: %1</source>
      <translation>打开文档：%1</translation>
    </message>
    <message>
      <source>Can not find document </source>
      <translation>找不到文档 </translation>
    </message>
    <message>
      <source>Language</source>
      <translation>语言</translation>
    </message>
    <message>
      <source>English</source>
      <translation>English</translation>
    </message>
    <message>
      <source>Chinese</source>
      <translation>中文</translation>
    </message>
    <message>
      <source>Theme</source>
      <translation>主题</translation>
    </message>
    <message>
      <source>Fonts</source>
      <translation>字体</translation>
    </message>
    <message>
      <source>Check NMEA</source>
      <translation>校验 NMEA</translation>
    </message>
    <message>
      <source>About Orbalyx3...</source>
      <translation>关于 Orbalyx3...</translation>
    </message>
    <message>
      <source>No savefile</source>
      <translation>无保存文件</translation>
    </message>
    <message>
      <source>No replay</source>
      <translation>无回放</translation>
    </message>
    <message>
      <source>No connection</source>
      <translation>无连接</translation>
    </message>
    <message>
      <source>Copy application image to clipboard</source>
      <translation>已将应用程序图像复制到剪贴板</translation>
    </message>
    <message>
      <source>Restart required</source>
      <translation>需要重启</translation>
    </message>
    <message>
      <source>Theme change will take effect after a restart of Orbalyx3.</source>
      <translation>主题更改将在重启 Orbalyx3 后生效。</translation>
    </message>
    <message>
      <source>Font change will take effect after a restart of Orbalyx3.</source>
      <translation>字体更改将在重启 Orbalyx3 后生效。</translation>
    </message>
    <message>
      <source>The language change will take effect after a restart of Orbalyx3</source>
      <translation>语言更改将在重启 Orbalyx3 后生效</translation>
    </message>
    <message>
      <source>Open</source>
      <translation>打开</translation>
    </message>
    <message>
      <source>Illegal replay file size(%1bytes).</source>
      <translation>回放文件大小非法(%1字节)。</translation>
    </message>
    <message>
      <source>Please stop the current replay.</source>
      <translation>请先停止当前回放。</translation>
    </message>
    <message>
      <source>Custom Baudrate</source>
      <translation>自定义波特率</translation>
    </message>
    <message>
      <source>Can not open serialport: %1</source>
      <translation>无法打开串口：%1</translation>
    </message>
    <message>
      <source>Ctrl+S</source>
      <translation>Ctrl+S</translation>
    </message>
    <message>
      <source>&amp;Stop save</source>
      <translation>停止保存(&amp;S)</translation>
    </message>
    <message>
      <source>Sto&amp;p</source>
      <translation>停止(&amp;P)</translation>
    </message>
    <message>
      <source>R&amp;esume</source>
      <translation>继续(&amp;E)</translation>
    </message>
    <message>
      <source>Save as</source>
      <translation>另存为</translation>
    </message>
    <message>
      <source>Text files (*.txt);;All files(*.*)</source>
      <translation>文本文件 (*.txt);;所有文件(*.*)</translation>
    </message>
    <message>
      <source>Recording stopped, can not write %1: %2</source>
      <translation>记录已停止，无法写入 %1：%2</translation>
    </message>
    <message>
      <source>Another firmware update is still running.</source>
      <translation>另一个固件更新仍在进行。</translation>
    </message>
    <message>
      <source>A firmware update needs the open serial port.</source>
      <translation>固件更新需要先打开串口。</translation>
    </message>
    <message>
      <source>No firmware update during a replay.</source>
      <translation>回放期间不能更新固件。</translation>
    </message>
    <message>
      <source>No firmware update while Pause is down.</source>
      <translation>暂停期间不能更新固件。</translation>
    </message>
    <message>
      <source>Firmware update</source>
      <translation>固件更新</translation>
    </message>
    <message>
      <source>%1 can not be used for an update.
%2</source>
      <translation>%1 不能用于更新。
%2</translation>
    </message>
    <message>
      <source>The serial port has closed.</source>
      <translation>串口已关闭。</translation>
    </message>
    <message>
      <source>Update Korva</source>
      <translation>更新 Korva</translation>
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
    <name>NmeaView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Messages</source>
      <translation>消息</translation>
    </message>
    <message>
      <source>Turn on/off timestamp.</source>
      <translation>打开/关闭时间戳.</translation>
    </message>
    <message>
      <source>Turn ON/OFF message length.</source>
      <translation>打开/关闭消息长度.</translation>
    </message>
    <message>
      <source>Show/Hide Keobin Message.</source>
      <translation>显示/隐藏KEOBIN消息.</translation>
    </message>
    <message>
      <source>Clear all NMEA text.</source>
      <translation>清除所有NMEA文本.</translation>
    </message>
    <message>
      <source>En/Disable filter</source>
      <translation>打开/关闭过滤功能</translation>
    </message>
    <message>
      <source>Filter expression, e.g: GGA|GSA|GSV.</source>
      <translation>过滤表达式, 例如: GGA|GSA|GSV.</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
    <message>
      <source>Errors</source>
      <translation>错误</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Nmea View</source>
      <translation>NMEA视图</translation>
    </message>
  </context>
  <context>
    <name>PlotsOptDlg</name>
    <message>
      <source>Use</source>
      <translation>使用</translation>
    </message>
    <message>
      <source>Reference</source>
      <translation>参考值</translation>
    </message>
    <message>
      <source>Range</source>
      <translation>范围</translation>
    </message>
    <message>
      <source>Latitude:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>m</source>
      <translation>米</translation>
    </message>
    <message>
      <source>±</source>
      <translation>±</translation>
    </message>
    <message>
      <source>dd.dddddddd°</source>
      <translation>dd.dddddddd°</translation>
    </message>
    <message>
      <source>dd°mm.mmmmmm'</source>
      <translation>dd°mm.mmmmmm'</translation>
    </message>
    <message>
      <source>dd°mm'ss.ssss"</source>
      <translation>dd°mm'ss.ssss"</translation>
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
      <source>Speed:</source>
      <translation>速度:</translation>
    </message>
    <message>
      <source>m/s </source>
      <translation>m/s </translation>
    </message>
    <message>
      <source>km/h</source>
      <translation>km/h</translation>
    </message>
    <message>
      <source>knot</source>
      <translation>节</translation>
    </message>
    <message>
      <source>Bearing:</source>
      <translation>航向:</translation>
    </message>
    <message>
      <source>°</source>
      <translation>°</translation>
    </message>
    <message>
      <source>0° ~ 360°</source>
      <translation>0° ~ 360°</translation>
    </message>
    <message>
      <source>-180° ~ 180°</source>
      <translation>-180° ~ 180°</translation>
    </message>
    <message>
      <source>Reset To Default</source>
      <translation>恢复默认</translation>
    </message>
    <message>
      <source>Plots Options</source>
      <translation>曲线图选项</translation>
    </message>
  </context>
  <context>
    <name>PlotsView</name>
    <message>
      <source>Latitude</source>
      <translation>纬度</translation>
    </message>
    <message>
      <source>Longitude</source>
      <translation>经度</translation>
    </message>
    <message>
      <source>Altitude</source>
      <translation>高度</translation>
    </message>
    <message>
      <source>FixQuality</source>
      <translation>定位质量</translation>
    </message>
    <message>
      <source>Speed</source>
      <translation>速度</translation>
    </message>
    <message>
      <source>Bearing</source>
      <translation>航向</translation>
    </message>
    <message>
      <source>Plots View</source>
      <translation>曲线图</translation>
    </message>
    <message>
      <source>Reset plots.</source>
      <translation>清除曲线。</translation>
    </message>
    <message>
      <source>Reset</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Plot</source>
      <translation>曲线</translation>
    </message>
    <message>
      <source>Reset All Plots</source>
      <translation>清除所有曲线</translation>
    </message>
    <message>
      <source>Reset All Plots and Time</source>
      <translation>清除所有曲线和时间</translation>
    </message>
    <message>
      <source>Plots options.</source>
      <translation>曲线选项。</translation>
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
  <context>
    <name>WrapCntDlg</name>
    <message>
      <source>Set Wrap Count</source>
      <translation>设置换行数</translation>
    </message>
    <message>
      <source>Wrap Count:</source>
      <translation>换行数：</translation>
    </message>
  </context>
  <context>
    <name>ubf_section_table</name>
    <message>
      <source>The file is good.</source>
      <translation>文件完好。</translation>
    </message>
    <message>
      <source>Not a UBF file: no "VQ" at its start.</source>
      <translation>不是 UBF 文件：开头没有“VQ”。</translation>
    </message>
    <message>
      <source>Section %1: the header is cut short.</source>
      <translation>第 %1 段：文件头不完整。</translation>
    </message>
    <message>
      <source>Section %1: the header size is below 256.</source>
      <translation>第 %1 段：文件头大小小于 256。</translation>
    </message>
    <message>
      <source>Section %1: the length is below 5.</source>
      <translation>第 %1 段：长度小于 5。</translation>
    </message>
    <message>
      <source>Section %1: more than 32767 packages.</source>
      <translation>第 %1 段：超过 32767 个数据包。</translation>
    </message>
    <message>
      <source>Section %1: the image runs past the end of the file.</source>
      <translation>第 %1 段：镜像超出文件末尾。</translation>
    </message>
    <message>
      <source>Section %1: the image fails its CRC-32.</source>
      <translation>第 %1 段：镜像 CRC-32 校验失败。</translation>
    </message>
    <message>
      <source>Section %1: the image is too short for its chip.</source>
      <translation>第 %1 段：镜像太短，缺少芯片字段。</translation>
    </message>
    <message>
      <source>The file holds nothing to send.</source>
      <translation>文件中没有可发送的内容。</translation>
    </message>
    <message>
      <source>Not enough memory for the file.</source>
      <translation>内存不足，无法载入文件。</translation>
    </message>
  </context>
</TS>
