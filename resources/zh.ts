<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
</TS>
